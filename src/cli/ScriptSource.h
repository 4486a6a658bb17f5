#pragma once
// The script file of a headless run: its bytes held as editor lines, and the error boxes
// printed as FILE:LINE: MESSAGE.

#include "text/InputFile.h"
#include "script/ScriptError.h"
#include "script/ScriptText.h"
#include "script/TextLines.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>

namespace pakrun::cli {

/// Reads the whole file as bytes (CP932, unconverted): a regular file or a pipe of at most
/// 256 MiB. On failure gives nothing and sets strError to a message that names the file
/// and the cause.
/// fnCancelled is asked now and then while it reads or waits for a pipe; when it says true
/// the result is nothing and strError empty.
std::optional<std::string> ReadScriptFile(const QString& strPath, QString& strError,
                                          const FnCancelled& fnCancelled = {});

/// The script's lines; remembers the line selected since the last box.
class CCliScriptText : public IScriptText {
public:
    explicit CCliScriptText(std::string strBytes) : m_lines(std::move(strBytes)) {}

    int GetLineCount() const override { return m_lines.GetLineCount(); }
    std::string GetLine(int nLine) const override { return m_lines.GetLine(nLine); }
    void SelectLine(int nLine) override { m_nSelected = nLine; }

    /// The line selected since the last call (-1 for none), and forgets it.
    int TakeSelection();

private:
    CTextLines m_lines;
    int m_nSelected = -1;
};

/// Prints every box as "FILE:LINE: MESSAGE" (LINE 1-based, the line selected before the
/// box) or "FILE: MESSAGE" when no line was selected. Line feeds inside a message are
/// dropped, so each box is one line (the texts are Japanese, which needs no blank there).
class CConsoleAlerts : public IAlerts {
public:
    CConsoleAlerts(QString strFile, CCliScriptText& text) : m_strFile(std::move(strFile)), m_text(text) {}

    void ShowAlert(const msg::Message& text, EAlertIcon icon) override;
    /// Prints the error on its line, or on none.
    void ShowScriptError(const ScriptError& error);
    /// fnBefore runs before each box is printed (to put out the log written so far, so that
    /// a box of a run stands after the entries before it); empty for nothing.
    void SetBeforeAlert(std::function<void()> fnBefore) { m_fnBefore = std::move(fnBefore); }

    /// The last box shown: its line (1-based, 0 for none) and its text as printed after
    /// "FILE:LINE: ". Empty text when none was shown.
    int LastLine() const { return m_nLastLine; }
    const QString& LastMessage() const { return m_strLastMessage; }

    /// Formats one box as printed.
    static QString FormatAlert(const QString& strFile, int nSelected, const msg::Message& text);

private:
    /// The text of a box on one line, with control characters made visible.
    static QString MessageLine(const msg::Message& text);

    QString m_strFile;
    CCliScriptText& m_text;
    int m_nLastLine = 0;
    QString m_strLastMessage;
    std::function<void()> m_fnBefore;
};

} // namespace pakrun::cli
