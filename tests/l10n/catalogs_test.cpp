/*
 * Checks the en, zh_CN, ja and ru message catalogs as data, through MessageLookup and without
 * switching the current locale. English is the reference: the other catalogs are compared with it
 * for their keys, for which messages are functions, and for texts that should or should not be the
 * same. Further tests fix exact wordings, plural forms and placeholders, keep brand names and web
 * addresses out of ordinary texts, and feed broken documents to the parser. The small helpers at
 * the top do the lookups, and nothing here changes a catalog, so the tests can run in any order.
 */
#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QString>

#include "l10n/message_lookup.h"

namespace {

// The six keys that Japanese and Russian lack, which is the difference between 667 and 661
// entries. Translating one of them means removing it here and raising the sizes below.
const std::set<std::string> kFactoryResetKeys{"factoryResetConfirm",  "factoryResetDialogBody", "factoryResetDone",
                                              "factoryResetFailed",   "factoryResetSubtitle",   "factoryResetTitle"};

// Keys that Japanese and Russian carry in English besides the cloud texts.
const std::set<std::string> kEnglishInJaRu{"close",
                                           "customerServiceSubtitle",
                                           "inviteRebate",
                                           "logout",
                                           "logoutConfirmMessage",
                                           "onlineCustomerService",
                                           "outboundModeDirectDesc",
                                           "outboundModeGlobalDesc",
                                           "outboundModeRuleDesc",
                                           "splashSlogan",
                                           "splashWelcome",
                                           "toolsSectionMine"};

// Turns a missing catalog into an exception, which fails the running test with the catalog's name,
// so callers can use the reference without a null check.
const MessageLookup &catalog(const std::string &name)
{
    const MessageLookup *found = MessageLookup::catalog(name);
    if (!found)
        throw std::runtime_error("no catalog " + name);
    return *found;
}

// Evaluates without an argument, so a function's placeholder comes out empty:
// cloudRegisterCodeSentTo in English ends right after "sent to ". A missing key gives a marker
// text, which makes a comparison with a real text fail instead of dereferencing null.
std::string text(const std::string &locale, const std::string &key)
{
    const MessageEntry *entry = catalog(locale).find(key);
    return entry ? entry->evaluate({}, locale) : std::string("<missing>");
}

// Counts opening braces, so "{n} bs" gives 1 and a text without braces gives 0. What stands
// between the braces is not checked.
std::size_t placeholders(const std::string &form)
{
    std::size_t count = 0;
    // Searching on from at + 1 steps past the brace just found; starting at it again would never
    // end.
    for (std::size_t at = form.find('{'); at != std::string::npos; at = form.find('{', at + 1))
        ++count;
    return count;
}

} // namespace

TEST(Catalogs, SizesAndTheKeysJapaneseAndRussianLack)
{
    struct Case
    {
        std::string locale;
        // Simple and function messages add up to the entries: 646 + 21 = 667, and 640 + 21 = 661.
        std::size_t entries, simple, functions;
    };
    const Case cases[] = {{"en", 667, 646, 21}, {"zh_CN", 667, 646, 21}, {"ja", 661, 640, 21}, {"ru", 661, 640, 21}};
    const auto &english = catalog("en");
    for (const auto &c : cases) {
        const auto &lookup = catalog(c.locale);
        EXPECT_EQ(lookup.size(), c.entries) << c.locale;
        EXPECT_EQ(lookup.functionKeys().size(), c.functions) << c.locale;
        EXPECT_EQ(lookup.size() - lookup.functionKeys().size(), c.simple) << c.locale;

        std::set<std::string> lacking;
        // Walks the English keys to find those this catalog lacks. The loop after it goes the
        // other way and finds keys that English doesn't have; together they fix the key set
        // exactly.
        for (const auto &[key, entry] : english.messages()) {
            const MessageEntry *own = lookup.find(key);
            if (!own) {
                lacking.insert(key);
                // There is no entry to compare, so the check below must be skipped.
                continue;
            }
            // A message must be a function in every catalog or in none, because callers pass an
            // argument, or don't, whatever the locale.
            EXPECT_EQ(own->isFunction(), entry.isFunction()) << c.locale << " " << key;
        }
        for (const auto &[key, entry] : lookup.messages())
            EXPECT_TRUE(english.find(key)) << c.locale << " has a key English lacks: " << key;
        const bool partial = c.locale == "ja" || c.locale == "ru";
        // Compares the whole set, so it fails both when another key goes missing and when one of
        // the six gets translated. For en and zh_CN nothing may be lacking.
        EXPECT_EQ(lacking, partial ? kFactoryResetKeys : std::set<std::string>{}) << c.locale;
    }
}

TEST(Catalogs, MessageFunctionsAreNumberedAlphabeticallyAndTakeOneArgument)
{
    // Compared as a list, so the order counts as well as the names: a new function message must be
    // inserted at its alphabetical place, and in all four catalogs.
    const std::vector<std::string> numbered{
        "cloudAuthDebugTestAccount", "cloudRegisterCodeSentTo", "daysAgo",   "deleteMultipTip", "deleteTip",
        "details",                   "emptyTip",                "existsTip", "hoursAgo",        "minutesAgo",
        "mixedPortInUse",            "mixedPortNotOpened",
        "monthsAgo",                 "notSelectedTip",          "nullTip",   "numberTip",       "portTip",
        "selectedCountTitle",        "subscriptionTooLarge",    "urlTip",    "yearsAgo"};
    // The relative times, which are the messages that have plural forms in English and Russian.
    const std::set<std::string> relative{"minutesAgo", "hoursAgo", "daysAgo", "monthsAgo", "yearsAgo"};
    for (const std::string locale : {"en", "ja", "ru", "zh_CN"}) {
        const auto &lookup = catalog(locale);
        EXPECT_EQ(lookup.functionKeys(), numbered) << locale;
        for (const auto &[key, entry] : lookup.messages()) {
            // Looks at the stored forms rather than at evaluated text, since evaluating would pick
            // one form and hide the others.
            for (const auto &[category, form] : entry.forms()) {
                // A simple message never holds a placeholder; a function form holds one, except
                // the English "one" forms, which spell the 1 out.
                const bool spelledOne = locale == "en" && category == PluralCategory::one;
                // The exception is for English alone, where "one" means just the number 1. In
                // Russian that category also covers 21 and 31, so its form has to keep the
                // placeholder.
                EXPECT_EQ(placeholders(form), entry.isFunction() && !spelledOne ? 1u : 0u) << locale << " " << key;
            }
            // The plural categories below matter for function messages alone.
            if (!entry.isFunction())
                continue;
            std::set<PluralCategory> categories;
            for (const auto &[category, form] : entry.forms())
                categories.insert(category);
            // Most functions have a single form, stored as "other". That also holds for the
            // relative times in Japanese and Chinese, whose nouns don't change with the number.
            std::set<PluralCategory> expected{PluralCategory::other};
            if (relative.count(key) && locale == "en")
                expected = {PluralCategory::one, PluralCategory::other};
            // Russian needs one for 1 and 21, few for 2 to 4, many for 5 to 20, and other for
            // fractions.
            if (relative.count(key) && locale == "ru")
                expected = {PluralCategory::one, PluralCategory::few, PluralCategory::many, PluralCategory::other};
            EXPECT_EQ(categories, expected) << locale << " " << key;
            if (locale == "ru" && relative.count(key)) {
                // Whole numbers never reach "other" in Russian. Fractions do, and 1.5 takes the
                // same noun form as 2, so the two texts must match.
                EXPECT_EQ(entry.forms().at(PluralCategory::other), entry.forms().at(PluralCategory::few)) << key;
            }
        }
    }
}

// Both ways: the kept keys are English, and any other text equal to the English one is a
// technical word of the glossary, which every catalog keeps as it is.
TEST(Catalogs, JapaneseAndRussianKeepTheEnglishTextsTheyShould)
{
    // Compared with the complete text, so a sentence that merely contains one of these words is
    // not excused.
    const std::set<std::string> technical{"IPv6",  "URL",    "TUN",   "DNS",  "Fallback", "Fake-IP",    "GeoIP",
                                          "IP-CIDR", "SOCKS", "TProxy", "Redir", "WebDAV", "Hosts",   "HTTP/3",
                                          "DoH",   "VpnService", "UWP", "Logcat", "Clash"};
    for (const std::string locale : {"ja", "ru"}) {
        for (const auto &[key, entry] : catalog("en").messages()) {
            // rfind with position 0 looks at the start of the key alone, so this is a prefix test.
            // The ticket message hint is the one cloud text that both locales translate, which is
            // checked again after the loop.
            const bool cloud = key.rfind("cloud", 0) == 0 && key != "cloudTicketMessageHint";
            // Collects the reasons for a text to stay English: a cloud key, a key on the list
            // above, or logcat in Russian. Japanese logcat takes the other branch, and its text is
            // fixed at the end of the test.
            const bool english = cloud || kEnglishInJaRu.count(key) || (locale == "ru" && key == "logcat");
            if (english) {
                EXPECT_EQ(text(locale, key), text("en", key)) << locale << " " << key;
            } else if (catalog(locale).find(key) && text(locale, key) == text("en", key)) {
                // Reached when a text equals the English one though nothing above asks for that. A
                // glossary word may do so; anything else is a translation that was left out.
                EXPECT_TRUE(technical.count(text("en", key))) << locale << " " << key << " is left in English";
            }
        }
        EXPECT_NE(text(locale, "cloudTicketMessageHint"), text("en", "cloudTicketMessageHint"));
        // An ordinary text that must differ, so a catalog that is just a copy of the English one
        // fails here as well.
        EXPECT_NE(text(locale, "dashboard"), text("en", "dashboard"));
    }
    EXPECT_EQ(text("ja", "logcat"), "Logcat");
}

TEST(Catalogs, BrandTextsAndNothingElseNamesTheProduct)
{
    struct Case
    {
        // The english text is expected in en, ja and ru alike; chinese applies to zh_CN.
        std::string key, english, chinese;
    };
    const Case cases[] = {
        {"cloudBrandWordmark", "OV", "Orvane加速"},
        {"splashWelcome", "Welcome to OV", "欢迎使用Orvane加速"},
        {"cloudMineVipMemberTitle", "Orvane VIP member", "尊贵的Orvane加速VIP会员"},
        {"cloudLoginOfficialSiteLine", "Website: ", "防失联："},
    };
    // Filled by the loop below and then used to exempt these keys from the search for brand marks.
    std::set<std::string> brandKeys;
    for (const auto &c : cases) {
        brandKeys.insert(c.key);
        for (const std::string locale : {"en", "ja", "ru"})
            EXPECT_EQ(text(locale, c.key), c.english) << locale << " " << c.key;
        EXPECT_EQ(text("zh_CN", c.key), c.chinese) << c.key;
    }
    for (const std::string locale : {"en", "ja", "ru", "zh_CN"}) {
        for (const auto &[key, entry] : catalog(locale).messages()) {
            // Skipping these keys leaves no gap, because their exact texts have been compared
            // above in all four locales.
            if (brandKeys.count(key))
                continue;
            // Goes through the stored forms, so a brand name in a plural form that evaluating
            // would not pick is found too.
            for (const auto &[category, form] : entry.forms()) {
                // The search is case-sensitive and matches inside words: "Over" passes, but a text
                // with OVER in capitals would fail on the two-letter mark.
                for (const std::string mark : {"Orvane", "OV", "http://", "https://", "www."})
                    EXPECT_EQ(form.find(mark), std::string::npos) << locale << " " << key << ": " << form;
            }
        }
    }
}

TEST(Catalogs, KeysBuiltAtRunTimeExistEverywhere)
{
    // Pairs of key and English text. These keys are looked up by string, so a missing one would
    // not be noticed when compiling. The English wording is fixed exactly, while the other locales
    // just need an entry of their own, with no fallback to English.
    const std::vector<std::pair<std::string, std::string>> keys{
        {"dashboard", "Dashboard"},       {"proxies", "Proxies"},         {"profiles", "Profiles"},
        {"tools", "Mine"},                {"rule", "Rule"},               {"global", "Global"},
        {"direct", "Direct"},             {"action_start", "Start/Stop"}, {"action_view", "Show/Hide"},
        {"action_mode", "Switch mode"},   {"action_proxy", "System proxy"}, {"action_tun", "TUN"},
        {"en", "English"},                {"ja", "Japanese"},             {"ru", "Russian"},
        {"zh_CN", "Simplified Chinese"},  {"expand", "Standard"},         {"shrink", "Shrink"},
        {"min", "Min"},                   {"tab", "Tab"},                 {"list", "List"},
        {"tonalSpotScheme", "TonalSpot"}, {"fidelityScheme", "Fidelity"}, {"monochromeScheme", "Monochrome"},
        {"neutralScheme", "Neutral"},     {"vibrantScheme", "Vibrant"},   {"expressiveScheme", "Expressive"},
        {"contentScheme", "Content"},     {"rainbowScheme", "Rainbow"},   {"fruitSaladScheme", "FruitSalad"},
    };
    for (const auto &[key, english] : keys) {
        EXPECT_EQ(text("en", key), english) << key;
        for (const std::string locale : {"ja", "ru", "zh_CN"}) {
            const MessageEntry *entry = catalog(locale).find(key);
            // ASSERT, because the entry is dereferenced next; the first missing key therefore ends
            // the test and later ones are not reported in that run.
            ASSERT_TRUE(entry) << locale << " " << key;
            EXPECT_FALSE(entry->isFunction()) << locale << " " << key;
        }
    }
}

TEST(Catalogs, MalformedDocumentsAreRefused)
{
    // In order: an array instead of an object, a number as a message, plural forms without
    // "other", an unknown plural category, and text that is not JSON. The type of the exception is
    // left open.
    for (const std::string document : {"[]", "{\"a\": 1}", "{\"a\": {\"one\": \"x\"}}", "{\"a\": {\"lots\": \"x\", \"other\": \"y\"}}", "not json"})
        EXPECT_ANY_THROW(MessageLookup::fromJson("xx", document)) << document;
    // A string becomes a simple message and an object of plural forms becomes a function. The size
    // counts keys rather than forms, so "b" with its two forms adds one and the total is 2.
    const auto parsed = MessageLookup::fromJson("xx", R"({"a": "A", "b": {"one": "1 b", "other": "{n} bs"}})");
    EXPECT_EQ(parsed->size(), 2u);
    EXPECT_EQ(parsed->functionKeys(), std::vector<std::string>{"b"});
}

// The texts of the account, plan, order and ticket screens and of the cloud notices, as the screens
// quote them, and a Chinese text for every cloud key.
TEST(Catalogs, CloudTextsInEnglishAndChinese)
{
    // Exact English wordings, down to curly quotes and trailing spaces, so a change of wording in
    // the catalog has to be repeated here. Four keys without the cloud prefix are in the table as
    // well: close, loading, onlineCustomerService and password.
    const std::pair<std::string, std::string> english[] = {
        {"close", "Close"},
        {"cloudAnnouncementFallbackTitle", "Notice"},
        {"cloudAuthCreateAccount", "Create account"},
        {"cloudAuthEmailHint", "Email"},
        {"cloudAuthEmailRequired", "Please enter your email"},
        {"cloudAuthErrorBaseUrl", "Could not reach the server. Check your network and try again."},
        {"cloudAuthErrorConnectionWindows", "Network error. If the site opens in a browser on Windows, check system proxy settings or temporarily disable global proxy for this app."},
        {"cloudAuthErrorGeneric", "Sign-in failed. Please try again."},
        {"cloudAuthErrorSslHandshake", "Secure connection failed (certificate). If HTTPS scanning is on (corporate network or antivirus), try disabling it or switching networks. The browser may work while the app’s certificate store differs."},
        {"cloudAuthErrorTimeout", "Connection timed out. Check your network and try again."},
        {"cloudAuthForgotPassword", "Forgot password"},
        {"cloudAuthLogin", "Sign in"},
        {"cloudAuthLoginFailedRetry", "Sign-in failed. Please try again."},
        {"cloudAuthPasswordRequired", "Please enter your password"},
        {"cloudBalance", "Balance"},
        {"cloudBillingMonthly", "Monthly"},
        {"cloudBillingOneTime", "One-time"},
        {"cloudBillingQuarterly", "Quarterly"},
        {"cloudBillingSemiAnnual", "Semi-annual"},
        {"cloudBillingThreeYear", "Three-year"},
        {"cloudBillingTwoYear", "Two-year"},
        {"cloudBillingYearly", "Yearly"},
        {"cloudBrandWordmark", "OV"},
        {"cloudBuyNow", "Buy now"},
        {"cloudCannotOpenOfficialSiteHint", "The in-app or system browser may be blocked. Copy the link below and open it in Chrome or your default browser:"},
        {"cloudCannotOpenOfficialSiteTitle", "Can't open website"},
        {"cloudCopyLink", "Copy link"},
        {"cloudCouponCodeLabel", "Coupon code"},
        {"cloudCouponDiscountAmount", "Coupon discount"},
        {"cloudCouponEnterRequired", "Please enter a coupon code"},
        {"cloudCouponVerify", "Verify"},
        {"cloudCouponVerifyFailed", "Verification failed"},
        {"cloudCouponVerifySuccess", "Verified"},
        {"cloudCsCannotOpenWindowToast", "Could not open support. Try again later or use the web version."},
        {"cloudCsTooltipRefresh", "Refresh"},
        {"cloudCurrentPlanLabel", "Current plan:"},
        {"cloudGoodsDetailTitle", "Plan details"},
        {"cloudInviteDataError", "Something went wrong"},
        {"cloudInviterBody", "Enter your referrer’s invite code. After you purchase a plan, your friend earns commission."},
        {"cloudInviterEnterTitle", "Invite code"},
        {"cloudInviterHint", "Referrer’s invite code"},
        {"cloudInviterNext", "Next"},
        {"cloudInviterSkip", "Skip"},
        {"cloudLinkCopiedToast", "Link copied"},
        {"cloudLoginOfficialSiteLine", "Website: "},
        {"cloudMineExpiresAt", "Expires: "},
        {"cloudNoPurchasablePlans", "No plans available"},
        {"cloudOldSubscriptionDiscount", "Old subscription offset"},
        {"cloudOpenUrlFailedHint", "The in-app or system browser may be blocked. Copy the link below and open it in your browser:"},
        {"cloudOpenUrlFailedTitle", "Can't open link"},
        {"cloudOrderAmount", "Order amount"},
        {"cloudOrderAmountWithColon", "Order amount:"},
        {"cloudOrderConfirmTitle", "Confirm order"},
        {"cloudOrderCreateFailed", "Failed to create order"},
        {"cloudPayAmount", "Payable amount"},
        {"cloudPayBackToDashboard", "Back to dashboard"},
        {"cloudPayNow", "Pay now"},
        {"cloudPayPlanSyncHint", "If your new plan does not appear on the dashboard, sign out and sign in again to refresh your account."},
        {"cloudPayRelogin", "Sign out and sign in"},
        {"cloudPaySuccessTitle", "Payment successful"},
        {"cloudPlanNotActivated", "Not activated"},
        {"cloudPlanStoreTitle", "Plan store"},
        {"cloudPriceFrom", "From:"},
        {"cloudPriceStartingAt", "up"},
        {"cloudRegisterButtonRegister", "Sign up"},
        {"cloudRegisterButtonResetPassword", "Reset password"},
        {"cloudRegisterCodeHint", "Code"},
        {"cloudRegisterCodeRequired", "Please enter the verification code"},
        {"cloudRegisterCodeSentSuccess", "Sent"},
        {"cloudRegisterCreatePasswordTitle", "Create password"},
        {"cloudRegisterEmailSubtitle", "Enter an email address we can reach you at"},
        {"cloudRegisterEnterCodeTitle", "Verification code"},
        {"cloudRegisterFailed", "Registration failed"},
        {"cloudRegisterInvalidEmail", "Enter a valid email address"},
        {"cloudRegisterNext", "Next"},
        {"cloudRegisterPasswordSubtitle", "Use at least 6 characters"},
        {"cloudRegisterResendCode", "Resend code"},
        {"cloudRegisterResetPasswordFailed", "Could not reset password"},
        {"cloudRegisterSendCode", "Send code"},
        {"cloudRegisterSendCodeFailed", "Failed to send code"},
        {"cloudRegisterSuccessReset", "Password reset successful"},
        {"cloudRegisterSuccessSignUp", "Registration successful"},
        {"cloudRegisterTitleCreateAccount", "Create account"},
        {"cloudResetPasswordSubtitle", "Enter your account email"},
        {"cloudResetPasswordTitle", "Can't sign in?"},
        {"cloudTicketClose", "Close feedback"},
        {"cloudTicketCloseConfirm", "Close this feedback? You will not be able to reply after closing."},
        {"cloudTicketClosed", "Closed"},
        {"cloudTicketCreate", "Submit feedback"},
        {"cloudTicketCreateSuccess", "Feedback submitted"},
        {"cloudTicketEmpty", "No feedback yet"},
        {"cloudTicketEmptyHint", "Submit feedback and support will reply here"},
        {"cloudTicketLevel", "Priority"},
        {"cloudTicketLevelHigh", "High"},
        {"cloudTicketLevelLow", "Low"},
        {"cloudTicketLevelMedium", "Medium"},
        {"cloudTicketLoadFailed", "Failed to load"},
        {"cloudTicketMessage", "Your feedback"},
        {"cloudTicketMessageHint", "Please describe your issue in detail. Do not submit spam or abusive content; serious violations may result in account termination."},
        {"cloudTicketMessageRequired", "Please enter your feedback"},
        {"cloudTicketReplied", "Replied"},
        {"cloudTicketReplyHint", "Type your reply"},
        {"cloudTicketSubject", "Subject"},
        {"cloudTicketSubmit", "Submit"},
        {"cloudTicketTitle", "Feedback"},
        {"cloudTicketWaitingReply", "Awaiting reply"},
        {"cloudVipTitle", "Membership"},
        {"loading", "Loading..."},
        {"onlineCustomerService", "Support"},
        {"password", "Password"},
    };
    for (const auto &[key, expected] : english)
        EXPECT_EQ(text("en", key), expected) << key;
    // A function message, read without an argument, so the text stops where the address would
    // follow.
    EXPECT_EQ(text("en", "cloudRegisterCodeSentTo"), "Enter the 6-digit code we sent to ");

    // True when at least one character belongs to the Han script. The text is converted to QString
    // first because the script belongs to a character, not to a UTF-8 byte. Latin words and digits
    // may stand beside the Chinese ones, so one such character is enough.
    const auto hasHan = [](const std::string &utf8) {
        const QString s = QString::fromStdString(utf8);
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
    };
    int cloudKeys = 0;
    for (const auto &[key, entry] : catalog("zh_CN").messages()) {
        if (key.rfind("cloud", 0) != 0)
            continue;
        // Counted before the exception below, so the key skipped there is still part of the total.
        ++cloudKeys;
        // Technical words stay as they are.
        if (key == "cloudMineSettingsIPv6")
            continue;
        EXPECT_TRUE(hasHan(text("zh_CN", key))) << key << ": " << text("zh_CN", key);
        // A text without a Chinese character has already failed above; this also catches the case
        // where the English catalog holds the Chinese text.
        EXPECT_NE(text("zh_CN", key), text("en", key)) << key;
    }
    // Keeps the loop from passing without having checked much: if the prefix matched few or no
    // keys, the count would not exceed the number of rows in the English table. The cast avoids
    // comparing a signed with an unsigned number.
    EXPECT_GT(cloudKeys, static_cast<int>(std::size(english)));
    // The rows of the table that the loop above passes over because their keys don't start with
    // "cloud".
    for (const std::string key : {"close", "loading", "onlineCustomerService", "password"})
        EXPECT_TRUE(hasHan(text("zh_CN", key))) << key;
}
