#pragma once
// A long result log held as its bytes alone, cut into lines by an index of where each line
// starts: a log window shows such a log by decoding only the lines in view, so that opening
// it costs about its size in memory and no decoding at all.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <vector>

namespace pakrun {

class CLogLines {
public:
    /// Lines end at CR LF, LF or CR, as in the editor; the text after the last break is one
    /// more line (possibly empty).
    explicit CLogLines(QByteArray baBytes);

    const QByteArray& GetBytes() const { return m_baBytes; }
    int GetLineCount() const { return static_cast<int>(m_starts.size()); }
    /// The bytes of line nLine (from 0) without its break.
    QByteArrayView LineBytes(int nLine) const;
    /// The text of line nLine, bytes that stand for no character kept as in a document.
    QString LineText(int nLine) const;
    /// The most bytes a line holds.
    int GetLongestLine() const { return m_nLongest; }

private:
    QByteArray m_baBytes;
    std::vector<std::uint32_t> m_starts;  ///< where each line starts; files are below 4 GiB
    std::vector<std::uint8_t> m_breaks;   ///< the length of each line's break (0, 1 or 2)
    int m_nLongest = 0;
};

} // namespace pakrun
