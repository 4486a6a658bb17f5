// Feeds arbitrary bytes to the CP932 conversions of both programs and aborts when a promise
// is broken. The documents' codec: a file that decodes as valid CP932, with one kind of line
// break and one form of each character, encodes back to the very same bytes; the text it
// decodes to can always be encoded. The fast converter to UTF-8, with the console's filter
// of control characters: however the bytes are cut into pieces, it gives what FromCp932
// gives, filtered, with no control character but TAB, CR and LF.

#include "FuzzCheck.h"
#include "text/Cp932Codec.h"
#include "text/Cp932ToUtf8.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

using namespace pakrun;
using namespace pakrun::fuzz;

void CheckDocumentCodec(const QByteArray& bytes)
{
    const Cp932File decoded = DecodeCp932File(bytes);
    if (!decoded.IsValid())
        return;
    Require(FindUnencodable(decoded.strText) < 0);
    if (decoded.bMixedBreaks || decoded.bMixedForms)
        return;
    Require(EncodeCp932File(decoded.strText, decoded.eBreak, decoded.forms) == bytes);
}

/// The console's filter: every control character but TAB, CR and LF as U+FFFD.
char16_t HideControls(char16_t ch)
{
    const bool bControl = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
    return bControl && ch != u'\t' && ch != u'\r' && ch != u'\n' ? char16_t{0xFFFD} : ch;
}

void CheckConsoleConverter(QByteArray bytes, FuzzedDataProvider& fdp)
{
    // A lead byte that ends the text waits for more in the converter: the text ends in "A".
    bytes += 'A';
    QString strExpected = FromCp932(bytes);
    for (QChar& ch : strExpected)
        ch = QChar(HideControls(ch.unicode()));
    const QByteArray expected = strExpected.toUtf8();

    CCp932ToUtf8 converter(HideControls);
    std::string strOut;
    qsizetype nAt = 0;
    while (nAt < bytes.size()) {
        const qsizetype nPiece = std::min<qsizetype>(fdp.ConsumeIntegralInRange(1, 64), bytes.size() - nAt);
        converter.Convert(bytes.constData() + nAt, static_cast<std::size_t>(nPiece), strOut);
        nAt += nPiece;
    }
    Require(QByteArray(strOut.data(), static_cast<qsizetype>(strOut.size())) == expected);
    for (const char ch : strOut) {
        const auto b = static_cast<unsigned char>(ch);
        Require(b >= 0x20 || b == '\t' || b == '\r' || b == '\n');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    FuzzedDataProvider fdp(pData, nSize);
    const std::string strBytes = fdp.ConsumeRandomLengthString(4096);
    const QByteArray bytes(strBytes.data(), static_cast<qsizetype>(strBytes.size()));
    CheckDocumentCodec(bytes);
    CheckConsoleConverter(bytes, fdp);
    return 0;
}
