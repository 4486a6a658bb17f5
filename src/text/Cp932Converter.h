#pragma once
// The CP932 converters of the text library, with the conduct of ICU's windows-31j, which Qt
// gives where it is built with ICU. Qt for Windows is built without ICU; there the system's
// code page 932 converts, and these classes keep ICU's conduct: each byte that begins no
// character becomes one U+FFFD, a lead byte at the end of one piece waits for the next, and
// a character CP932 cannot hold is written as FC FC (an unassigned pair). hasError() stays
// set once raised.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace pakrun {

/// ICU's name of the code page: Shift-JIS with the NEC and IBM extensions and '\' and '~'
/// as ASCII.
inline constexpr const char* kCp932CodecName = "windows-31j";

#ifdef Q_OS_WIN
class CCp932Decoder {
public:
    explicit CCp932Decoder(const char* pszName = kCp932CodecName) { (void)pszName; }
    QString decode(QByteArrayView bytes);
    bool hasError() const { return m_bError; }

private:
    /// Decodes whole characters of p[0..n) one by one, U+FFFD for each byte that begins none.
    void DecodeSlowly(const char* p, qsizetype n, QString& str);

    QByteArray m_pending;  ///< a lead byte that waits for its second byte
    bool m_bError = false;
};

class CCp932Encoder {
public:
    explicit CCp932Encoder(const char* pszName = kCp932CodecName) { (void)pszName; }
    QByteArray encode(QStringView str);
    bool hasError() const { return m_bError; }

private:
    bool m_bError = false;
};
#else
using CCp932Decoder = QStringDecoder;
using CCp932Encoder = QStringEncoder;
#endif

} // namespace pakrun
