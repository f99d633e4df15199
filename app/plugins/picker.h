#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

struct PickedFile
{
    std::string name;
    QByteArray bytes;
    bool operator==(const PickedFile &) const = default;
};

// Reads the codes of a QR image; an empty list when the image holds none.
class QrCodeDecoder
{
public:
    virtual ~QrCodeDecoder() = default;
    virtual std::vector<std::string> decode(const QByteArray &image) = 0;
};

// File choice for adding a profile from a file or a QR image.
class Picker
{
public:
    virtual ~Picker() = default;

    // One file with its bytes, the dialog starting in the downloads folder; nothing when cancelled.
    virtual QCoro::Task<std::optional<PickedFile>> pickerFile() = 0;
    // Nothing when no image was picked; otherwise the first code of the image when it is an
    // address. Fails with the "upload a valid QR code" text when there is no code or it is not
    // an address.
    QCoro::Task<std::optional<std::string>> pickerConfigQRCode();

    void setDecoder(std::shared_ptr<QrCodeDecoder> decoder) { m_decoder = std::move(decoder); }

protected:
    virtual QCoro::Task<std::optional<PickedFile>> pickImage() = 0;

private:
    std::shared_ptr<QrCodeDecoder> m_decoder;
};

Picker *picker();
void setPicker(Picker *replacement);
