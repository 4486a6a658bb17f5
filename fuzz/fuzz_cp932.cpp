// Feeds arbitrary bytes to the CP932 conversions of both programs and aborts when a promise
// is broken. The documents' codec: a file that decodes as valid CP932, with one kind of line
// break and one form of each character, encodes back to the very same bytes; the text it
// decodes to can always be encoded. The console's converter: however the bytes are cut
// into pieces, it gives what the CP932 decoder gives, with no control character but TAB,
// CR and LF.

#include "FuzzCheck.h"
#include "cli/Cp932ToUtf8.h"
#include "text/Cp932Codec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QStringDecoder>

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

void CheckConsoleConverter(const QByteArray& bytes, FuzzedDataProvider& fdp)
{
    QStringDecoder decoder("CP932");
    QString strExpected = decoder.decode(bytes);
    for (QChar& ch : strExpected)
        ch = QChar(cli::ConsoleSafe(ch.unicode()));
    const QByteArray expected = strExpected.toUtf8();

    cli::CCp932ToUtf8 converter;
    std::string strOut;
    qsizetype nAt = 0;
    while (nAt < bytes.size()) {
        const qsizetype nPiece = std::min<qsizetype>(fdp.ConsumeIntegralInRange(1, 64), bytes.size() - nAt);
        converter.Convert(bytes.constData() + nAt, static_cast<std::size_t>(nPiece), strOut);
        nAt += nPiece;
    }
    // A lead byte that ends the text waits for more, in both.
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
