#include "doc/ScriptHighlighter.h"

#include "script/Checksums.h"

#include <QTextBlock>
#include <QTextDocument>

#include <array>

namespace pakrun {

namespace {

bool IsTrimSpace(QChar ch)
{
    const char16_t c = ch.unicode();
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

int SkipSpace(const QString& strText, int i)
{
    while (i < strText.size() && IsTrimSpace(strText[i]))
        ++i;
    return i;
}

/// strText at nStart begins with the ASCII keyword, letters compared without case.
bool StartsWithAt(const QString& strText, int nStart, QLatin1String keyword)
{
    if (strText.size() - nStart < keyword.size())
        return false;
    for (int i = 0; i < keyword.size(); ++i) {
        const char16_t c = strText[nStart + i].unicode();
        const char16_t upper = (c >= 'a' && c <= 'z') ? char16_t(c - 'a' + 'A') : c;
        const char k = keyword.at(i).toLatin1();
        const char kUpper = (k >= 'a' && k <= 'z') ? char(k - 'a' + 'A') : k;
        if (upper != char16_t(kUpper))
            return false;
    }
    return true;
}

bool IsWordChar(QChar ch)
{
    const char16_t c = ch.unicode();
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

/// The word at nStart (letters, digits, "_") as ASCII bytes.
std::string WordAt(const QString& strText, int nStart)
{
    int nEnd = nStart;
    while (nEnd < strText.size() && IsWordChar(strText[nEnd]))
        ++nEnd;
    return strText.mid(nStart, nEnd - nStart).toStdString();
}

/// A "$Timeout" line: the keyword as a whole word.
bool IsTimeoutAt(const QString& strText, int nStart)
{
    const QLatin1String keyword("$Timeout");
    const int nEnd = nStart + static_cast<int>(keyword.size());
    return StartsWithAt(strText, nStart, keyword) && (nEnd >= strText.size() || !IsWordChar(strText[nEnd]));
}

QTextCharFormat MakeFormat(const QColor& color, bool bBold = false)
{
    QTextCharFormat format;
    format.setForeground(color);
    if (bBold)
        format.setFontWeight(QFont::Bold);
    return format;
}

// The body commands, in the order the executor tests them; >START ends the header.
constexpr std::array<const char*, 5> kBodyKeywords{">START", ">SEND", ">RECEIVE", ">WAIT", ">END"};

} // namespace

bool HasScriptSignature(const QString& strLine0)
{
    return StartsWithAt(strLine0, SkipSpace(strLine0, 0), QLatin1String("#Pakrun"));
}

CScriptHighlighter::CScriptHighlighter(QTextDocument* pDocument)
    : QSyntaxHighlighter(pDocument),
      m_comment(MakeFormat(QColor(0x00, 0x80, 0x00))),
      m_keyword(MakeFormat(QColor(0x00, 0x00, 0xC0), true)),
      m_setting(MakeFormat(QColor(0x00, 0x60, 0x90), true)),
      m_definition(MakeFormat(QColor(0x80, 0x00, 0x80), true)),
      m_quoted(MakeFormat(QColor(0xA0, 0x20, 0x20))),
      m_bcc(MakeFormat(QColor(0x00, 0x80, 0x80), true))
{
    connect(pDocument, &QTextDocument::contentsChange, this, &CScriptHighlighter::OnContentsChange);
    CheckSignature();
}

void CScriptHighlighter::OnContentsChange(int nPosition, int nRemoved, int nAdded)
{
    (void)nRemoved;
    (void)nAdded;
    // Only an edit that reaches into line 0 can change what kind of text this is.
    if (nPosition <= document()->firstBlock().length())
        CheckSignature();
}

void CScriptHighlighter::CheckSignature()
{
    const bool bScript = HasScriptSignature(document()->firstBlock().text());
    if (bScript == m_bScript)
        return;
    m_bScript = bScript;
    rehighlight();
}

void CScriptHighlighter::highlightBlock(const QString& strText)
{
    if (!m_bScript)
        return;
    const int nStart = SkipSpace(strText, 0);
    if (nStart >= strText.size())
        return;
    if (strText[nStart] == QLatin1Char('#')) {
        setFormat(nStart, static_cast<int>(strText.size()) - nStart, m_comment);
        return;
    }
    if (StartsWithAt(strText, nStart, QLatin1String("$Setting"))) {
        setFormat(nStart, 8, m_setting);
        HighlightData(strText, nStart + 8);
        return;
    }
    if (IsTimeoutAt(strText, nStart)) {
        HighlightBodyCommand(strText, nStart, 8);
        return;
    }
    if (StartsWithAt(strText, nStart, QLatin1String("$["))) {
        HighlightDefinition(strText, nStart);
        return;
    }
    for (const char* pszKeyword : kBodyKeywords) {
        const QLatin1String keyword(pszKeyword);
        if (StartsWithAt(strText, nStart, keyword)) {
            HighlightBodyCommand(strText, nStart, static_cast<int>(keyword.size()));
            return;
        }
    }
}

void CScriptHighlighter::HighlightDefinition(const QString& strText, int nStart)
{
    const qsizetype nClose = strText.indexOf(QLatin1Char(']'), nStart);
    const int nEnd = nClose < 0 ? static_cast<int>(strText.size()) : static_cast<int>(nClose) + 1;
    setFormat(nStart, nEnd - nStart, m_definition);
    HighlightData(strText, nEnd);
}

void CScriptHighlighter::HighlightBodyCommand(const QString& strText, int nStart, int nKeywordLength)
{
    setFormat(nStart, nKeywordLength, m_keyword);
    const qsizetype nComment = strText.indexOf(QLatin1Char('#'), nStart + nKeywordLength);
    if (nComment >= 0)
        setFormat(static_cast<int>(nComment), static_cast<int>(strText.size() - nComment), m_comment);
}

void CScriptHighlighter::HighlightData(const QString& strText, int nFrom)
{
    // BCC counts only where a field begins: at the start of the data or after a comma.
    const int nLength = static_cast<int>(strText.size());
    bool bFieldStart = true;
    for (int i = nFrom; i < nLength; ++i) {
        const QChar ch = strText[i];
        if (ch == QLatin1Char('"')) {
            const qsizetype nClose = strText.indexOf(QLatin1Char('"'), i + 1);
            const int nEnd = nClose < 0 ? nLength : static_cast<int>(nClose) + 1;
            setFormat(i, nEnd - i, m_quoted);
            i = nEnd - 1;
            bFieldStart = false;
        } else if (ch == QLatin1Char('#')) {
            setFormat(i, nLength - i, m_comment);
            return;
        } else if (bFieldStart && StartsWithAt(strText, i, QLatin1String("BCC"))) {
            const qsizetype nClose = strText.indexOf(QLatin1Char(')'), i);
            const int nEnd = nClose < 0 ? i + 3 : static_cast<int>(nClose) + 1;
            setFormat(i, nEnd - i, m_bcc);
            i = nEnd - 1;
            bFieldStart = false;
        } else if (bFieldStart && FindChecksumName(WordAt(strText, i)) != nullptr) {
            const qsizetype nClose = strText.indexOf(QLatin1Char(')'), i);
            const int nEnd = nClose < 0 ? i + static_cast<int>(WordAt(strText, i).size()) : static_cast<int>(nClose) + 1;
            setFormat(i, nEnd - i, m_bcc);
            i = nEnd - 1;
            bFieldStart = false;
        } else if (ch == QLatin1Char(',')) {
            bFieldStart = true;
        } else if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t')) {
            bFieldStart = false;
        }
    }
}

} // namespace pakrun
