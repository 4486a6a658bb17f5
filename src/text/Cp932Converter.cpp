#include "text/Cp932Converter.h"

#include "script/Cp932Bytes.h"

#ifndef NOMINMAX
#define NOMINMAX  // the Windows SDK would make min and max macros
#endif
#include <windows.h>

namespace pakrun {

namespace {

constexpr UINT kCodePage = 932;
constexpr char16_t kReplacement = 0xFFFD;

/// The character of one byte that stands alone (ASCII, half-width katakana).
char16_t SingleByteChar(unsigned char c)
{
    return c < 0x80 ? c : static_cast<char16_t>(0xFF61 + (c - 0xA1));
}

/// The character of a lead byte and its trail byte, or U+FFFD when CP932 assigns none.
char16_t PairChar(const char* p)
{
    wchar_t wc[2] = {};
    if (::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, p, 2, wc, 2) != 1)
        return kReplacement;
    return static_cast<char16_t>(wc[0]);
}

} // namespace

QString CCp932Decoder::decode(QByteArrayView bytes)
{
    QByteArray baJoined = m_pending + QByteArray(bytes.data(), bytes.size());
    m_pending.clear();
    const char* p = baJoined.constData();
    qsizetype n = baJoined.size();
    // A lead byte at the very end waits for the next piece; every byte must begin or end a
    // character of its class for the whole to go to the system in one call.
    bool bWellFormed = true;
    qsizetype nChars = 0;
    for (qsizetype i = 0; i < n; ++nChars) {
        const auto c = static_cast<unsigned char>(p[i]);
        if (IsCp932SingleByte(c)) {
            ++i;
        } else if (IsCp932LeadByte(c) && i + 1 == n) {
            m_pending = QByteArray(p + i, 1);
            n = i;
            break;
        } else if (IsCp932LeadByte(c) && IsCp932TrailByte(static_cast<unsigned char>(p[i + 1]))) {
            i += 2;
        } else {
            bWellFormed = false;
            ++i;
        }
    }
    QString str;
    if (n == 0)
        return str;
    if (bWellFormed) {
        str.resize(nChars);
        const int nMade = ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, p, static_cast<int>(n),
                                                reinterpret_cast<wchar_t*>(str.data()), static_cast<int>(nChars));
        if (nMade == nChars)
            return str;
        str.clear();
    }
    DecodeSlowly(p, n, str);
    return str;
}

void CCp932Decoder::DecodeSlowly(const char* p, qsizetype n, QString& str)
{
    str.reserve(n);
    for (qsizetype i = 0; i < n;) {
        const auto c = static_cast<unsigned char>(p[i]);
        char16_t ch = kReplacement;
        if (IsCp932SingleByte(c)) {
            ch = SingleByteChar(c);
            ++i;
        } else if (IsCp932LeadByte(c) && i + 1 < n && IsCp932TrailByte(static_cast<unsigned char>(p[i + 1]))) {
            ch = PairChar(p + i);
            i += 2;
        } else {
            ++i;  // a byte that begins no character; the next is read again
        }
        m_bError = m_bError || ch == kReplacement;
        str += QChar(ch);
    }
}

QByteArray CCp932Encoder::encode(QStringView str)
{
    QByteArray ba;
    if (str.isEmpty())
        return ba;
    const auto* pWide = reinterpret_cast<const wchar_t*>(str.utf16());
    const int nWide = static_cast<int>(str.size());
    BOOL bDefaultUsed = FALSE;
    ba.resize(str.size() * 2);
    const int nMade = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, pWide, nWide, ba.data(),
                                            static_cast<int>(ba.size()), nullptr, &bDefaultUsed);
    ba.resize(nMade);
    if (nMade > 0 && !bDefaultUsed)
        return ba;
    // Character by character, each one CP932 cannot hold written as FC FC.
    m_bError = true;
    ba.clear();
    for (qsizetype i = 0; i < str.size();) {
        const qsizetype nLength = str[i].isHighSurrogate() && i + 1 < str.size() && str[i + 1].isLowSurrogate() ? 2 : 1;
        char bytes[4] = {};
        BOOL bUsed = FALSE;
        const int nOne = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, pWide + i, static_cast<int>(nLength),
                                               bytes, sizeof bytes, nullptr, &bUsed);
        if (nOne > 0 && !bUsed)
            ba.append(bytes, nOne);
        else
            ba.append("\xFC\xFC", 2);
        i += nLength;
    }
    return ba;
}

} // namespace pakrun
