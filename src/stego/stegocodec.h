#pragma once
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// Why a picture gives no hidden message. A value, never thrown: the reader
// hands it back in place of the text.
class StegoError {
public:
    explicit StegoError(const QString& message)
        : ErrorMessage(message)
        , HasError(!message.isEmpty())
    {
    }

    QString ErrorMessage;
    bool HasError = false; // true when ErrorMessage is not empty
};

// The hidden text, or why there is none.
using StegoResult = std::variant<QString, StegoError>;

// A text message hidden in the lowest bit of each red, green and blue value
// of a picture. The payload, bit for bit as other programs of the same format
// write it:
//   flag byte (1 with a password, else 0) | length n, 32-bit, least significant
//   byte first | n message bytes
// each byte least significant bit first. Stream bit p sits in pixel p / 3,
// channel p % 3 (red, green, blue); pixel k is column k % width, row k / width.
// Message byte i is the low 8 bits of the message's code point i, XORed with
// key byte i % m when there is a password (key bytes: the low 8 bits of the
// password's code points). Alpha and every other bit stay as they were.
namespace StegoCodec {

inline constexpr qint64 kMaxLength = 10'000'000; // the reader refuses longer lengths

inline const QString kNoPicture = QStringLiteral("No input image provided.");
inline const QString kIncomplete = QStringLiteral("Image data is corrupted or incomplete");
inline const QString kNeedsPassword =
    QStringLiteral("This image contains password-protected data. Please provide a password.");
inline const QString kInvalidLength = QStringLiteral(
    "Invalid data length detected. The image may not contain hidden data or the password is incorrect.");

// Pixels a message of n bytes needs: (8n + 42) / 3; 14 for the empty message.
qint64 pixelsNeeded(qint64 messageBytes);

// Why the hide dialog refuses a message, or nothing when it may be hidden:
// the empty message; a character above U+00FF, which would come back as
// another character ("€" as "¬"); more than kMaxLength characters, which the
// reader would refuse.
std::optional<QString> messageRefusal(const QString& message);

// One byte per code point: its low 8 bits ("€", U+20AC, gives 172). An
// unpaired surrogate counts as U+FFFD, as QString::toUcs4 reads it.
std::vector<std::uint8_t> lowBytes(const QString& text);

// The message bytes XORed in place with the key bytes in turn; nothing for an
// empty key. Its own inverse.
void mix(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& key);

struct Hidden {
    enum class Status {
        Hidden,    // picture carries the message
        TooSmall,  // picture is a plain copy: the message needs more pixels
        NoPicture, // the source was null; picture is null
    };
    QImage picture; // Format_ARGB32
    Status status = Status::NoPicture;
    qint64 pixelsNeeded = 0;
    qint64 pixelsAvailable = 0;

    // "Image is too small to store the message. Need 19 pixels, but image has only 18 pixels."
    QString tooSmallReport() const;
};

// A copy of source with the message hidden in it; the source is not changed.
// A picture of exactly pixelsNeeded pixels takes the message.
Hidden hide(const QImage& source, const QString& message, const QString& password);

// Reads the payload from the top left. The end of the picture is tested before
// every bit: it ends the flag byte or the length with kIncomplete; inside the
// message it gives the whole bytes read so far (kIncomplete when there are
// none). Flag 1 with an empty password gives kNeedsPassword before the length
// is read; a length above kMaxLength gives kInvalidLength. A null picture
// gives kNoPicture. Memory stays within what the picture can hold.
StegoResult reveal(const QImage& picture, const QString& password);

// The message bytes as text, one character per byte (byte b gives U+00bb),
// unmixed in place first when the flag is exactly 1 and the password is not
// empty. Any other flag, 2 to 255 among them, leaves the bytes as they are.
QString decode(std::vector<std::uint8_t>& bytes, const QString& password, qint64 flag);

} // namespace StegoCodec
