#pragma once
// A document of the program: a script, a result log or any plain text. The text lives in a
// QTextDocument that the document's one view shows; on disk it is CP932 text, written back
// in the file's own line-break style.

#include "script/TextLines.h"
#include "shell/CommandTarget.h"
#include "text/Cp932Codec.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTextDocument;
class QWidget;

namespace pakrun {

class CLogLines;
class CPakrunView;

class CPakrunDoc : public QObject, public CCommandTarget {
    Q_OBJECT
public:
    explicit CPakrunDoc(QObject* parent = nullptr);
    ~CPakrunDoc() override;

    /// Starts an empty untitled document.
    bool OnNewDocument();
    /// Loads the file at strPath as CP932 text; false (after a box) when it is not loaded.
    bool OnOpenDocument(const QString& strPath);
    /// Writes the text to strPath as CP932, atomically; false (after a box) when not written.
    bool OnSaveDocument(const QString& strPath);

    /// The title as shown: a byte of a file name that is not UTF-8 as \xNN (ShownFileName).
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& strTitle);
    /// The title as a run's log has it: CP932, and a file name that is not UTF-8 (a CP932
    /// name from Windows) as the bytes it is.
    QByteArray GetLogTitle() const;
    QString GetPathName() const { return m_strPathName; }
    /// Sets the file of the document; its title becomes the file's name.
    void SetPathName(const QString& strPath);

    bool IsModified() const;
    void SetModifiedFlag(bool bModified = true);
    /// The save prompt before the document closes (for a modified text, or for a run's log
    /// kept nowhere else); true when it may close.
    bool SaveModified();
    /// A file with bytes that are not CP932 opens read-only, so it is never written back.
    bool IsReadOnly() const { return m_bReadOnly; }
    /// Marks a run's log that is kept nowhere else (not in the log folder): until it is
    /// saved, closing it asks first, as SaveModified tells.
    void SetUnkeptLog(bool bUnkept) { m_bUnkeptLog = bUnkept; }
    bool IsUnkeptLog() const { return m_bUnkeptLog; }
    /// The name Save starts at while the document has no file (a run's log); empty: its
    /// title with ".txt".
    void SetProposedSaveName(const QString& strName) { m_strProposedName = strName; }

    /// A result log from this size on, opened or handed over, is a long log: its bytes are
    /// kept as they are and shown by a log viewer, read-only, instead of the editor.
    static constexpr qint64 kLargeLogBytes = qint64{4} * 1024 * 1024;
    static bool IsLargeLog(const QByteArray& baBytes);
    /// The lines of a long log, or nullptr for a text in the editor.
    const CLogLines* GetLargeLog() const { return m_pLargeLog.get(); }

    /// The text store that the view shows.
    QTextDocument* GetTextDocument() const { return m_pText; }
    /// The whole text, lines joined by '\n', exactly as the editor holds it.
    QString GetText() const;
    /// Replaces the text (a hand-over or a file); the document counts as unmodified.
    void SetText(const QString& strText);
    /// Takes CP932 bytes handed over for a new document (a run's log, the template text).
    /// Saved unchanged, they are written back as they are, even where they are not CP932
    /// (a log's character column can hold any byte the device sent). A long log goes to a
    /// log viewer, as an opened one does.
    void SetHandedOverText(const QByteArray& baBytes);

    /// The CP932 bytes of line nLine, whose text in the editor is strLine: the very bytes
    /// the file holds there when that line is as read, else the text written in the file's
    /// own forms of the NEC and IBM characters. Line breaks are not included.
    QByteArray GetLineBytes(int nLine, const QString& strLine) const;

    CPakrunView* GetView() const { return m_pView; }
    void AttachView(CPakrunView* pView);
    void DetachView(CPakrunView* pView);

signals:
    void TitleChanged(const QString& strTitle);
    void PathNameChanged(const QString& strPath);
    void ModifiedChanged(bool bModified);
    void ReadOnlyChanged(bool bReadOnly);
    /// The document has become a long log (GetLargeLog): its window shows it in a log viewer.
    void LargeLogLoaded();

private:
    /// The document's file commands.
    void DeclareCommands();
    QWidget* DialogParent() const;
    bool DoFileSave();
    bool DoSaveAs();
    /// The name the save dialog starts at: the document's file, the name proposed for it, or
    /// its title with ".txt".
    QString ProposedSaveName() const;
    bool DoSave(const QString& strPath);
    void OnFileClose();
    /// The bytes to write for the current text, or none when the user was told why not.
    std::optional<QByteArray> EncodeForSave();
    bool ConfirmNormalising();
    bool AskToSaveUnkeptLog();
    void OfferUtf8Copy(int nBadChar, const QString& strText);
    bool WriteFile(const QString& strPath, const QByteArray& baBytes);
    void ShowSaveFailure(const QString& strPath, const QString& strCause);
    void SetReadOnly(bool bReadOnly);
    /// What the user chose for a file that is not CP932.
    enum class EOpenChoice { Convert, ReadOnly, Cancel };
    /// Offers a read-only view of a file whose line nBadLine (from 0) is not CP932.
    EOpenChoice OfferReadOnly(const QString& strPath, int nBadLine);
    /// Offers the conversion of a UTF-8 file whose text CP932 can hold, or a read-only view.
    EOpenChoice OfferCp932Conversion(const QString& strPath);
    /// Shows the text of a UTF-8 file as a CP932 document that differs from its file.
    void TakeConverted(const QString& strUtf8Text);
    /// Keeps a long log's bytes for a log viewer; the editor's text stays empty.
    void TakeLargeLog(const QByteArray& baBytes);
    /// Shows a decoded text; bKeepBytes: an unchanged text is saved as baBytes.
    void TakeDecoded(Cp932File decoded, const QByteArray& baBytes, bool bKeepBytes);

    QTextDocument* m_pText;
    CPakrunView* m_pView = nullptr;
    QString m_strTitle;
    QString m_strPathName;
    QString m_strProposedName;
    bool m_bReadOnly = false;
    bool m_bUnkeptLog = false;
    Cp932File m_format;         ///< the file's line breaks and character forms (text unused)
    QByteArray m_baOriginal;    ///< the bytes last read or written
    bool m_bHasOriginal = false;
    /// m_baOriginal cut into lines, made when a run first asks for a line.
    mutable std::optional<CTextLines> m_originalLines;
    std::unique_ptr<CLogLines> m_pLargeLog;
};

} // namespace pakrun
