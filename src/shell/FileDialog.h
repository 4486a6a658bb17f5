#pragma once
// The file dialogs of the program, replaceable by tests: a test sets the answer of the next
// dialog, which then returns it without showing anything.

#include <QString>

#include <optional>

class QWidget;

namespace pakrun {

class CFileDialog {
public:
    /// The path chosen to open, or an empty string when the user cancelled.
    static QString GetOpenFileName(QWidget* pParent);
    /// The path chosen to save to, starting at strPath; empty when the user cancelled.
    static QString GetSaveFileName(QWidget* pParent, const QString& strPath);

    /// The next dialog returns strName at once (an empty name: as if cancelled).
    static void SetNextFileName(const QString& strName);
    /// The name the last save dialog started at.
    static QString LastProposedName() { return s_strLastProposed; }

private:
    static std::optional<QString> TakeNextFileName();
    static std::optional<QString> s_nextFileName;
    static QString s_strLastProposed;
};

} // namespace pakrun
