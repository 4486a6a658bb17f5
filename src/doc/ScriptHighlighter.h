#pragma once
// Colours the parts of a script: comments, $Setting, $Timeout, $[n] definitions, quoted texts,
// the checksum fields (BCC, SUM, CRC8, CRC16, CCITT, CRC32) and the body commands. Only a text whose line 0 carries the "#Pakrun" signature is a
// script; logs and other texts stay plain.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <string_view>

namespace pakrun {

/// Line 0 begins with "#Pakrun" (ASCII letters in any case) after leading white space.
bool HasScriptSignature(const QString& strLine0);

class CScriptHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit CScriptHighlighter(QTextDocument* pDocument);

    bool IsScript() const { return m_bScript; }

protected:
    void highlightBlock(const QString& strText) override;

private:
    void OnContentsChange(int nPosition, int nRemoved, int nAdded);
    void CheckSignature();
    // These read the line as the ASCII bytes of AsciiOf, whose positions are the text's.
    void HighlightDefinition(std::string_view line, int nStart);
    void HighlightBodyCommand(const QString& strText, int nStart, int nKeywordLength);
    /// Colours the quoted texts and checksum fields of [nFrom, end) and the comment after them.
    void HighlightData(std::string_view line, int nFrom);

    QTextDocument* m_pWatched;  ///< the document whose line 0 is watched
    bool m_bScript = false;
    QTextCharFormat m_comment;
    QTextCharFormat m_keyword;
    QTextCharFormat m_setting;
    QTextCharFormat m_definition;
    QTextCharFormat m_quoted;
    QTextCharFormat m_bcc;
};

} // namespace pakrun
