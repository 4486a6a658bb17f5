#pragma once
// The file dialogs of the program, replaceable by tests: a test sets the answer of the next
// dialog, which then returns it without showing anything.

#include <QString>

#include <optional>

class QWidget;

namespace pakrun {

class CFileDialog {
public:
    /// The path chosen to open (the dialog starts in strFolder when given), or an empty
    /// string when the user cancelled.
    static QString GetOpenFileName(QWidget* pParent, const QString& strFolder = QString());
    /// The path chosen to save to, starting at strPath; empty when the user cancelled.
    static QString GetSaveFileName(QWidget* pParent, const QString& strPath);
    /// Shows strFolder in the desktop's file manager where there is one; where there is
    /// none, in the open dialog started there, and gives the file chosen in it (empty when
    /// the file manager showed the folder or the user cancelled).
    static QString ShowFolder(QWidget* pParent, const QString& strFolder);

    /// The next dialog returns strName at once (an empty name: as if cancelled).
    static void SetNextFileName(const QString& strName);
    /// The name the last save dialog started at.
    static QString LastProposedName() { return s_strLastProposed; }
    /// The folder the last open dialog started in (empty: the current one).
    static QString LastOpenFolder() { return s_strLastFolder; }

private:
    static std::optional<QString> TakeNextFileName();
    /// True where the desktop has a program that shows a folder.
    static bool HasFolderViewer();
    static std::optional<QString> s_nextFileName;
    static QString s_strLastProposed;
    static QString s_strLastFolder;
};

} // namespace pakrun
