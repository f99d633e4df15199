#pragma once

#include <string>

// The message class: one method per message key, giving the text of the current locale. Only the
// English defaults exist so far; the catalogs plug in here, behind the same methods.
class AppLocalizations
{
public:
    virtual ~AppLocalizations() = default;

    virtual std::string justNow() const;
    virtual std::string minutesAgo(long long n) const;
    virtual std::string hoursAgo(long long n) const;
    virtual std::string daysAgo(long long n) const;
    virtual std::string monthsAgo(long long n) const;
    virtual std::string yearsAgo(long long n) const;

    virtual std::string tip() const;
    virtual std::string confirm() const;
    virtual std::string cancel() const;
    virtual std::string externalLink() const;
    virtual std::string go() const;
    virtual std::string addProfile() const;
    virtual std::string pleaseUploadValidQrcode() const;
    virtual std::string cacheCorrupt() const;
    virtual std::string confirmClearAllData() const;
    virtual std::string unknownNetworkError() const;
    virtual std::string networkException() const;
};

// The localization in force, for code that has no screen context.
const AppLocalizations &appLocalizations();
// Installs another localization (nullptr restores English). The caller keeps ownership.
void setAppLocalizations(const AppLocalizations *replacement);
