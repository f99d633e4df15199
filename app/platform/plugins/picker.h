#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

// A file the user picked: its name, and, when asked for, its content; `path` and `size` are
// known for files picked from the disk.
struct PickedFile
{
    std::string name;
    QByteArray bytes = {};
    std::string path = {};
    std::int64_t size = 0;
    bool operator==(const PickedFile &) const = default;
};

// Reads the codes of a QR image: the text of each code found, in order ("" for a code without
// text); an empty list when the image holds none.
class QrCodeDecoder
{
public:
    virtual ~QrCodeDecoder() = default;
    virtual std::vector<std::string> decode(const PickedFile &image) = 0;
};

// The file dialogs for adding a profile from a file or a QR image and for exporting one.
class Picker
{
public:
    // What a save refuses before any dialog opens.
    static constexpr const char *kForbiddenNameCharacters = "<>:\"/\\|?*";

    virtual ~Picker() = default;

    // One file of any type, the dialog starting in the downloads folder, with its content when
    // `withData`; nothing when cancelled.
    virtual QCoro::Task<std::optional<PickedFile>> pickerFile(bool withData = true) = 0;
    // Asks where to save `content` under the suggested name (starting in the downloads folder,
    // confirming before an existing file is replaced) and writes it there; the chosen path, or
    // nothing when cancelled. A name holding one of < > : " / \ | ? * fails before the dialog.
    virtual QCoro::Task<std::optional<std::string>> saveFile(std::string suggestedName, QByteArray content) = 0;
    // Nothing when no image was picked; otherwise the first code of the image when it is an
    // address. Fails with the "upload a valid QR code" text when there is no code or it is not
    // an address; without a decoder, with the scanner's own "no implementation" error.
    QCoro::Task<std::optional<std::string>> pickerConfigQRCode();

    void setDecoder(std::shared_ptr<QrCodeDecoder> decoder) { m_decoder = std::move(decoder); }

    // Throws AppError naming the character when the name holds a forbidden one.
    static void checkSuggestedName(const std::string &name);

protected:
    virtual QCoro::Task<std::optional<PickedFile>> pickImage() = 0;

private:
    std::shared_ptr<QrCodeDecoder> m_decoder;
};

Picker *picker();
void setPicker(Picker *replacement);
