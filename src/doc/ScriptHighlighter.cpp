#include "doc/ScriptHighlighter.h"

#include "script/Checksums.h"
#include "script/Keywords.h"
#include "script/Script.h"

#include <QTextBlock>
#include <QTextDocument>

#include <string>
#include <string_view>

namespace pakrun {

namespace {

/// The line as ASCII bytes for the engine's keyword tests, one byte for each UTF-16 unit
/// (so that positions stay the same): any other character becomes '?', which no keyword
/// or word holds.
std::string AsciiOf(const QString& strText)
{
    std::string str(static_cast<std::size_t>(strText.size()), '?');
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const char16_t c = strText[i].unicode();
        if (c < 0x80)
            str[static_cast<std::size_t>(i)] = static_cast<char>(c);
    }
    return str;
}

int Length(std::string_view keyword)
{
    return static_cast<int>(keyword.size());
}

QTextCharFormat MakeFormat(const QColor& color, bool bBold = false)
{
    QTextCharFormat format;
    format.setForeground(color);
    if (bBold)
        format.setFontWeight(QFont::Bold);
    return format;
}

} // namespace

bool HasScriptSignature(const QString& strLine0)
{
    const std::string strLine = AsciiOf(strLine0);
    return HasSignature(std::string_view(strLine).substr(SkipLeadingWhiteSpace(strLine)));
}

CScriptHighlighter::CScriptHighlighter(QTextDocument* pDocument)
    : QSyntaxHighlighter(static_cast<QObject*>(pDocument)),
      m_pWatched(pDocument),
      m_comment(MakeFormat(QColor(0x00, 0x80, 0x00))),
      m_keyword(MakeFormat(QColor(0x00, 0x00, 0xC0), true)),
      m_setting(MakeFormat(QColor(0x00, 0x60, 0x90), true)),
      m_definition(MakeFormat(QColor(0x80, 0x00, 0x80), true)),
      m_quoted(MakeFormat(QColor(0xA0, 0x20, 0x20))),
      m_bcc(MakeFormat(QColor(0x00, 0x80, 0x80), true))
{
    connect(m_pWatched, &QTextDocument::contentsChange, this, &CScriptHighlighter::OnContentsChange);
    CheckSignature();
}

void CScriptHighlighter::OnContentsChange(int nPosition, int nRemoved, int nAdded)
{
    (void)nRemoved;
    (void)nAdded;
    // Only an edit that reaches into line 0 can change what kind of text this is.
    if (nPosition <= m_pWatched->firstBlock().length())
        CheckSignature();
}

void CScriptHighlighter::CheckSignature()
{
    const bool bScript = HasScriptSignature(m_pWatched->firstBlock().text());
    // An unchanged kind leaves the attachment as it is, so ordinary edits do not recolour the
    // whole document.
    if (bScript == m_bScript)
        return;
    m_bScript = bScript;
    // Attached only to a script: a highlighter goes over every line of its document and
    // gives each a layout of its own, which a long log would pay for nothing. Detaching
    // clears the colours.
    setDocument(m_bScript ? m_pWatched : nullptr);
    rehighlight();
}

void CScriptHighlighter::highlightBlock(const QString& strText)
{
    if (!m_bScript)
        return;
    const std::string strAscii = AsciiOf(strText);
    // nStart is both a byte index and a text position, since AsciiOf keeps positions.
    const int nStart = static_cast<int>(SkipLeadingWhiteSpace(strAscii));
    const std::string_view line = std::string_view(strAscii).substr(static_cast<std::size_t>(nStart));
    if (line.empty())
        return;
    // Only the first branch that matches colours the line, so their order settles overlaps; a line
    // that matches none stays plain.
    if (line[0] == '#') {
        setFormat(nStart, static_cast<int>(strText.size()) - nStart, m_comment);
    } else if (StartsWithKeyword(line, kSettingKeyword)) {
        setFormat(nStart, Length(kSettingKeyword), m_setting);
        // The data is scanned from just past the keyword.
        HighlightData(strAscii, nStart + Length(kSettingKeyword));
    } else if (IsTimeoutLine(line)) {
        HighlightBodyCommand(strText, nStart, Length(kTimeoutKeyword));
    } else if (StartsWithKeyword(line, kDefinitionKeyword)) {
        HighlightDefinition(strAscii, nStart);
    } else if (StartsWithKeyword(line, kStartKeyword)) {
        HighlightBodyCommand(strText, nStart, Length(kStartKeyword));
    } else if (const BodyKeyword* pKeyword = FindBodyKeyword(line)) {
        HighlightBodyCommand(strText, nStart, Length(pKeyword->name));
    } else if (const BodyKeyword* pExtension = FindExtensionKeyword(line)) {
        HighlightBodyCommand(strText, nStart, Length(pExtension->name));
    }
}

void CScriptHighlighter::HighlightDefinition(std::string_view line, int nStart)
{
    // For "$[3] 01,02", nStart is 0 and ']' is at 3, so 0..3 is coloured and the data is scanned
    // from 4. Without a ']', the colour runs to the end and no data is left.
    const std::size_t nClose = line.find(']', static_cast<std::size_t>(nStart));
    const int nEnd = nClose == std::string_view::npos ? static_cast<int>(line.size()) : static_cast<int>(nClose) + 1;
    setFormat(nStart, nEnd - nStart, m_definition);
    HighlightData(line, nEnd);
}

void CScriptHighlighter::HighlightBodyCommand(const QString& strText, int nStart, int nKeywordLength)
{
    setFormat(nStart, nKeywordLength, m_keyword);
    // The first '#' after the keyword starts the comment, which runs to the end of the text.
    const qsizetype nComment = strText.indexOf(QLatin1Char('#'), nStart + nKeywordLength);
    if (nComment >= 0)
        setFormat(static_cast<int>(nComment), static_cast<int>(strText.size() - nComment), m_comment);
}

void CScriptHighlighter::HighlightData(std::string_view line, int nFrom)
{
    // A checksum counts only where a field begins: at the start of the data or after a comma.
    const int nLength = static_cast<int>(line.size());
    // Returns the index just past the next ch at or after i, or nMissing when there is none.
    const auto EndAfter = [&line](int i, char ch, int nMissing) {
        const std::size_t nClose = line.find(ch, static_cast<std::size_t>(i));
        return nClose == std::string_view::npos ? nMissing : static_cast<int>(nClose) + 1;
    };
    bool bFieldStart = true;
    for (int i = nFrom; i < nLength; ++i) {
        const char ch = line[static_cast<std::size_t>(i)];
        const std::string_view rest = line.substr(static_cast<std::size_t>(i));
        const ChecksumKind* pChecksum = bFieldStart ? FindChecksumName(rest) : nullptr;
        if (ch == '"') {
            // For "\"ab\",1" at i=0, the closing quote is at 3 and nEnd is 4. Setting i to 3 lets
            // the loop resume at the ','. An unclosed quote colours the rest of the line.
            const int nEnd = EndAfter(i + 1, '"', nLength);
            setFormat(i, nEnd - i, m_quoted);
            i = nEnd - 1;
            bFieldStart = false;
        } else if (ch == '#') {
            setFormat(i, nLength - i, m_comment);
            return;
        } else if (bFieldStart && (StartsWithKeyword(rest, kBccKeyword) || pChecksum != nullptr)) {
            const int nName = pChecksum != nullptr ? Length(pChecksum->pszName) : Length(kBccKeyword);
            // The field runs through the first ')' at or after i; without one, only its name is
            // coloured.
            const int nEnd = EndAfter(i, ')', i + nName);
            setFormat(i, nEnd - i, m_bcc);
            i = nEnd - 1;
            bFieldStart = false;
        } else if (bFieldStart && IsAnyByteField(rest.substr(0, rest.find_first_of(",# \t\r")))) {
            setFormat(i, Length(kAnyByteField), m_bcc);
            i += Length(kAnyByteField) - 1;
            bFieldStart = false;
        } else if (ch == ',') {
            bFieldStart = true;
        } else if (ch != ' ' && ch != '\t') {
            bFieldStart = false;
        }
    }
}

} // namespace pakrun
