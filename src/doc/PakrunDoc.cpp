/*
 * Loads, shows and saves a document's text as CP932 bytes, keeping the bytes last read or written
 * so that an unchanged text, or an unchanged line fetched during a run, is written back byte for
 * byte. Opening reads the file and sends a long result log to a separate line store. It decodes
 * anything else, and when the bytes are not CP932 it offers a UTF-8 conversion or a read-only
 * view. Saving encodes again only when the editor's text differs from the kept bytes; it refuses
 * characters that CP932 lacks and asks before mixed line breaks or character forms are made
 * uniform. The QTextDocument holds the editor's text and the modified flag, while m_baOriginal,
 * m_bHasOriginal, m_format and the lazily cut m_originalLines describe the file and are reset
 * together whenever new bytes are taken.
 */
#include "doc/PakrunDoc.h"

#include "dlg/ChoiceBox.h"
#include "doc/LogLines.h"
#include "doc/PakrunView.h"
#include "lang/SystemText.h"
#include "serial/AppSettings.h"
#include "shell/CommandIds.h"
#include "shell/FileDialog.h"
#include "text/FileName.h"
#include "text/InputFile.h"
#include "text/OutputFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextDocumentLayout>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

namespace pakrun {

namespace {

// The caption of every box this document shows, built once from the program's Latin-1 name.
const QString kAppCaption = QString::fromLatin1(kAppName);

// Names a line-break style for the prompt that asks before line breaks are made uniform. CrLf
// leaves the switch and reaches the final return, as would any value outside the three cases.
QString BreakName(ELineBreak eBreak)
{
    switch (eBreak) {
    case ELineBreak::Lf: return QStringLiteral("LF");
    case ELineBreak::Cr: return QStringLiteral("CR");
    case ELineBreak::CrLf: break;
    }
    return QStringLiteral("CR LF");
}

/// Why a file is not opened, for the box.
QString OpenFailureText(const InputFailure& failure)
{
    // Folders, files that are not regular and files that are too large get their own text; open,
    // read and cancelled failures fall through to the system's wording of the cause carried in
    // strCause.
    switch (failure.eKind) {
    case InputFailure::Directory:
        return QCoreApplication::translate("CPakrunDoc", "フォルダーです。");
    case InputFailure::NotAFile:
        return QCoreApplication::translate("CPakrunDoc", "通常のファイルではありません (パイプやデバイスなど)。");
    case InputFailure::TooLarge: {
        // A negative nSize means only that the limit was passed, with no size known. Otherwise the
        // size shows in MiB to one decimal and in bytes, so 300000000 bytes reads as 286.1 MiB.
        const QString strSize = failure.nSize < 0 ? QCoreApplication::translate("CPakrunDoc", "256 MiB を超えています")
                                                  : QCoreApplication::translate("CPakrunDoc", "大きさが %1 MiB (%2 バイト) あります")
                                                        .arg(static_cast<double>(failure.nSize) / (1024.0 * 1024.0), 0, 'f', 1)
                                                        .arg(failure.nSize);
        return strSize + QCoreApplication::translate("CPakrunDoc", "。開けるのは 256 MiB までのファイルです。");
    }
    case InputFailure::Open:
    case InputFailure::Read:
    case InputFailure::Cancelled:
        break;
    }
    return CSystemText::FileCause(failure.strCause);
}

/// The text of baBytes when they are UTF-8 (a byte order mark is dropped) and CP932 can hold
/// every character of it; nothing otherwise.
std::optional<QString> Cp932CapableUtf8(const QByteArray& baBytes)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    QString strText = decoder(baBytes);
    // Both tests must pass: the decoder flags any byte sequence that is not UTF-8, and
    // FindUnencodable gives a negative index only when every character has a CP932 form.
    if (decoder.hasError() || FindUnencodable(strText) >= 0)
        return std::nullopt;
    return strText;
}

/// A name beside strPath for a UTF-8 copy: "name-utf8.ext".
QString Utf8CopyName(const QString& strPath)
{
    const QFileInfo info(strPath);
    // Only the last suffix is set apart, so "a.tar.gz" gives "a.tar-utf8.gz"; a name without a
    // suffix gets no dot, so "log" gives "log-utf8".
    const QString strSuffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    return info.dir().filePath(info.completeBaseName() + "-utf8" + strSuffix);
}

} // namespace

CPakrunDoc::CPakrunDoc(QObject* parent) : QObject(parent), m_pText(new QTextDocument(this))
{
    DeclareCommands();
    // QPlainTextEdit needs a QPlainTextDocumentLayout on any document it shows, so the layout is
    // set here, before a view takes the text; the QTextDocument is a child of this object and goes
    // with it.
    m_pText->setDocumentLayout(new QPlainTextDocumentLayout(m_pText));
    // The text's own modified flag is the document's modified state, and its changes are passed on
    // as ModifiedChanged.
    connect(m_pText, &QTextDocument::modificationChanged, this, &CPakrunDoc::ModifiedChanged);
}

CPakrunDoc::~CPakrunDoc() = default;

bool CPakrunDoc::OnNewDocument()
{
    // An empty text with the default format and no kept bytes, so the first save encodes whatever
    // was typed.
    SetText(QString());
    m_format = Cp932File();
    m_bHasOriginal = false;
    SetReadOnly(false);
    return true;
}

bool CPakrunDoc::OnOpenDocument(const QString& strPath)
{
    InputFailure failure;
    std::optional<QByteArray> bytes = ReadRegularInputBytes(strPath, failure);
    if (!bytes) {
        ShowChoiceBox(DialogParent(), QMessageBox::Critical, kAppCaption,
                      tr("%1 を開けません。\n%2").arg(ShownFileName(strPath), OpenFailureText(failure)),
                      {QStringLiteral("OK")});
        return false;
    }
    // The bytes are moved out and the optional is emptied, so the file's contents are held only
    // once while they are decoded.
    const QByteArray baBytes = std::move(*bytes);
    bytes.reset();
    // A long log of this program is only read: it is shown a few lines at a time, never
    // decoded whole into the editor.
    if (IsLargeLog(baBytes)) {
        TakeLargeLog(baBytes);
        SetPathName(strPath);
        return true;
    }
    Cp932File decoded = DecodeCp932File(baBytes);
    // A log of this program holds whatever bytes the device sent in its character column;
    // they are kept as they are, so it opens for editing like any CP932 text.
    const bool bEditable = decoded.IsValid() || IsPakrunLog(baBytes);
    if (!bEditable) {
        // A UTF-8 file may become a CP932 document; any other is only shown.
        const std::optional<QString> utf8 = Cp932CapableUtf8(baBytes);
        // The conversion is offered only when the whole file decodes as UTF-8 and fits CP932.
        // Otherwise the box names the first bad line, which nBadLine counts from 0 and the box
        // shows from 1.
        const EOpenChoice eChoice = utf8 ? OfferCp932Conversion(strPath) : OfferReadOnly(strPath, decoded.nBadLine);
        if (eChoice == EOpenChoice::Cancel)
            return false;
        // A read-only answer falls through to TakeDecoded with bEditable false, so the bytes are
        // not kept and an unchanged text is never written back as them.
        if (eChoice == EOpenChoice::Convert) {
            TakeConverted(*utf8);
            SetPathName(strPath);
            return true;
        }
    }
    // An editable file keeps its bytes, so saving the text unchanged rewrites them exactly,
    // unreadable bytes of a log included.
    TakeDecoded(std::move(decoded), baBytes, bEditable);
    SetReadOnly(!bEditable);
    SetPathName(strPath);
    return true;
}

CPakrunDoc::EOpenChoice CPakrunDoc::OfferReadOnly(const QString& strPath, int nBadLine)
{
    const QString strText = tr("%1 の %2 行目に、CP932 (Shift-JIS) の文字として読めないバイトがあります。\n"
        "読めないバイトは四角い印で表示されます。ファイルを守るため、読み取り専用で開きます。")
        .arg(ShownFileName(QFileInfo(strPath).fileName())).arg(nBadLine + 1);
    const QStringList buttons{tr("読み取り専用で開く"), tr("キャンセル")};
    const int nChoice = ShowChoiceBox(DialogParent(), QMessageBox::Warning, kAppCaption, strText, buttons);
    return nChoice == 0 ? EOpenChoice::ReadOnly : EOpenChoice::Cancel;
}

CPakrunDoc::EOpenChoice CPakrunDoc::OfferCp932Conversion(const QString& strPath)
{
    const QString strText = tr("%1 は UTF-8 のテキストです。CP932 (Shift-JIS) に変換して編集できます。\n"
        "変換すると、保存したときに CP932 で書き込まれます。変換しなければ、読み取り専用で開きます。")
        .arg(ShownFileName(QFileInfo(strPath).fileName()));
    const QStringList buttons{tr("CP932 に変換して開く"), tr("読み取り専用で開く"), tr("キャンセル")};
    const int nChoice = ShowChoiceBox(DialogParent(), QMessageBox::Question, kAppCaption, strText, buttons);
    return nChoice == 0 ? EOpenChoice::Convert : nChoice == 1 ? EOpenChoice::ReadOnly : EOpenChoice::Cancel;
}

void CPakrunDoc::TakeConverted(const QString& strUtf8Text)
{
    // Through CP932 bytes, so that the line breaks are found as in any CP932 file.
    TakeDecoded(DecodeCp932File(ToCp932(strUtf8Text)), QByteArray(), false);
    // No bytes are passed, so m_bHasOriginal becomes false and the first save encodes the text. It
    // opens editable because every character was checked to have a CP932 form.
    SetReadOnly(false);
    // The file still holds UTF-8: the document differs from it until it is saved.
    SetModifiedFlag(true);
}

void CPakrunDoc::SetHandedOverText(const QByteArray& baBytes)
{
    // Handed-over bytes are always kept, even where they do not decode as CP932; neither the
    // read-only state nor the path is touched here.
    if (IsLargeLog(baBytes)) {
        TakeLargeLog(baBytes);
        return;
    }
    TakeDecoded(DecodeCp932File(baBytes), baBytes, true);
}

bool CPakrunDoc::IsLargeLog(const QByteArray& baBytes)
{
    // The size test comes first, so IsPakrunLog runs only on buffers of at least kLargeLogBytes (4
    // MiB).
    return baBytes.size() >= kLargeLogBytes && IsPakrunLog(baBytes);
}

void CPakrunDoc::TakeLargeLog(const QByteArray& baBytes)
{
    // The editor is emptied and the format reset, so GetText gives nothing. The bytes are kept in
    // m_baOriginal, which EncodeForSave writes back unchanged, and in the CLogLines that the
    // viewer reads. m_originalLines is dropped, since GetLineBytes does not use it for a long log.
    SetText(QString());
    m_format = Cp932File();
    m_baOriginal = baBytes;
    m_bHasOriginal = true;
    m_originalLines.reset();
    m_pLargeLog = std::make_unique<CLogLines>(baBytes);
    SetReadOnly(true);
    // Emitted only after the state is complete, so a listener that calls GetLargeLog gets the new
    // lines.
    emit LargeLogLoaded();
}

void CPakrunDoc::TakeDecoded(Cp932File decoded, const QByteArray& baBytes, bool bKeepBytes)
{
    SetText(decoded.strText);
    m_baOriginal = baBytes;
    m_bHasOriginal = bKeepBytes;
    // Lines cut from earlier bytes are dropped here; the next GetLineBytes cuts them again from
    // the new bytes.
    m_originalLines.reset();
    // The text lives only in the editor. Clearing it leaves m_format with only the line breaks and
    // the character forms, so the text is not held twice.
    decoded.strText.clear();
    m_format = std::move(decoded);
}

bool CPakrunDoc::OnSaveDocument(const QString& strPath)
{
    const std::optional<QByteArray> bytes = EncodeForSave();
    if (!bytes || !WriteFile(strPath, *bytes))
        return false;
    // After a write, the bytes on disk are the new original for later saves and run lines. The
    // mixed flags are cleared because the file now has one break style and one form for each
    // character, and a log that now has a file is no longer unkept.
    m_baOriginal = *bytes;
    m_bHasOriginal = true;
    m_originalLines.reset();
    m_format.bMixedBreaks = false;
    m_format.bMixedForms = false;
    m_bUnkeptLog = false;
    SetModifiedFlag(false);
    return true;
}

std::optional<QByteArray> CPakrunDoc::EncodeForSave()
{
    // A long log is never edited: its bytes are written as they came.
    if (m_pLargeLog)
        return m_baOriginal;
    const QString strText = GetText();
    // An unchanged text is written as the very bytes it came from. The text they stand for
    // is decoded again here rather than kept beside the editor's copy all along.
    if (m_bHasOriginal && strText == DecodeCp932File(m_baOriginal).strText)
        return m_baOriginal;
    // nBad is the index of the first character without a CP932 form. The save writes nothing and
    // offers a UTF-8 copy under another name instead.
    const int nBad = FindUnencodable(strText);
    if (nBad >= 0) {
        OfferUtf8Copy(nBad, strText);
        return std::nullopt;
    }
    // The user is asked only when the file, as read, mixed break styles or byte forms of one
    // character; cancelling writes nothing.
    if ((m_format.bMixedBreaks || m_format.bMixedForms) && !ConfirmNormalising())
        return std::nullopt;
    // Every line break becomes m_format.eBreak, and each NEC/IBM character takes the form recorded
    // in m_format.forms.
    return EncodeCp932File(strText, m_format.eBreak, m_format.forms);
}

bool CPakrunDoc::ConfirmNormalising()
{
    // The sentence is built from the clauses that apply, so a file with both kinds of mixture gets
    // both in one box; only button 0 saves.
    QString strText = tr("%1 は開いたとき").arg(m_strTitle);
    if (m_format.bMixedBreaks)
        strText += tr("、改行コードが混在していました。保存すると改行はすべて %1 になります")
                       .arg(BreakName(m_format.eBreak));
    if (m_format.bMixedForms)
        strText += tr("、同じ文字 (NEC/IBM 拡張文字) が異なるバイトで書かれていました。"
                                  "保存するとそれぞれ一つの書き方にそろいます");
    strText += tr("。\n保存しますか?");
    const QStringList buttons{tr("保存"), tr("キャンセル")};
    return ShowChoiceBox(DialogParent(), QMessageBox::Warning, kAppCaption, strText, buttons) == 0;
}

void CPakrunDoc::OfferUtf8Copy(int nBadChar, const QString& strText)
{
    if (m_pView)
        m_pView->SelectCharacter(nBadChar);
    const int nLine = static_cast<int>(strText.left(nBadChar).count(QLatin1Char('\n'))) + 1;
    // A character outside the Basic Multilingual Plane is a surrogate pair, so two code units are
    // shown to keep it whole.
    const QString strChar = strText.mid(nBadChar, strText[nBadChar].isHighSurrogate() ? 2 : 1);
    const QString strMessage = tr("%1 の %2 行目に、CP932 (Shift-JIS) で保存できない文字「%3」があります。\n"
        "CP932 では保存しません。UTF-8 で別のファイルに書き出しますか? (この文書は変わりません)")
        .arg(m_strTitle).arg(nLine).arg(strChar);
    const QStringList buttons{tr("UTF-8 で別のファイルに書き出す"), tr("キャンセル")};
    if (ShowChoiceBox(DialogParent(), QMessageBox::Warning, kAppCaption, strMessage, buttons) != 0)
        return;
    // The dialog starts at the document's name, or its proposed name, with "-utf8" before the
    // suffix.
    const QString strPath = CFileDialog::GetSaveFileName(DialogParent(), Utf8CopyName(ProposedSaveName()));
    if (strPath.isEmpty())
        return;
    // Writing the copy over the document's own file would replace the CP932 bytes it stands for,
    // so that choice is refused and nothing is written.
    if (!m_strPathName.isEmpty() && QFileInfo(strPath) == QFileInfo(m_strPathName)) {
        ShowChoiceBox(DialogParent(), QMessageBox::Warning, kAppCaption,
                      tr("元のファイル %1 には UTF-8 で書き出せません。別の名前を選んでください。").arg(ShownFileName(strPath)),
                      {QStringLiteral("OK")});
        return;
    }
    QByteArray baUtf8 = strText.toUtf8();
    // The editor joins lines with '\n'. For a CR or CR LF file each one becomes the file's own
    // break, so the copy keeps that style.
    if (m_format.eBreak != ELineBreak::Lf)
        baUtf8.replace('\n', LineBreakBytes(m_format.eBreak));
    // The result is not needed here: a failed write has already shown its box in WriteFile, and
    // the document stays unsaved either way.
    WriteFile(strPath, baUtf8);
}

bool CPakrunDoc::WriteFile(const QString& strPath, const QByteArray& baBytes)
{
    QString strCause;
    // SaveWholeFile gives the cause of a failure in strCause, and the failure box turns it into
    // readable text.
    if (SaveWholeFile(strPath, baBytes, strCause))
        return true;
    ShowSaveFailure(strPath, strCause);
    return false;
}

void CPakrunDoc::ShowSaveFailure(const QString& strPath, const QString& strCause)
{
    ShowChoiceBox(DialogParent(), QMessageBox::Critical, kAppCaption,
                  tr("%1 に保存できません。\n%2").arg(ShownFileName(strPath), CSystemText::FileCause(strCause)), {QStringLiteral("OK")});
}

void CPakrunDoc::SetTitle(const QString& strTitle)
{
    m_strTitle = strTitle;
    emit TitleChanged(m_strTitle);
}

void CPakrunDoc::SetPathName(const QString& strPath)
{
    // The path is stored absolute, so the same-file test in OfferUtf8Copy and later saves do not
    // depend on the working directory. The title is the bare file name, passed through
    // ShownFileName.
    m_strPathName = QFileInfo(strPath).absoluteFilePath();
    emit PathNameChanged(m_strPathName);
    SetTitle(ShownFileName(QFileInfo(strPath).fileName()));
}

QByteArray CPakrunDoc::GetLogTitle() const
{
    const QString strName = QFileInfo(m_strPathName).fileName();
    // A file name whose bytes are kept (one that is not UTF-8) goes into the log as those bytes;
    // an untitled document or an ordinary name gives the title converted to CP932.
    return !m_strPathName.isEmpty() && HasKeptBytes(strName) ? FileNameBytes(strName) : ToCp932(m_strTitle);
}

bool CPakrunDoc::IsModified() const
{
    return m_pText->isModified();
}

void CPakrunDoc::SetModifiedFlag(bool bModified)
{
    m_pText->setModified(bModified);
}

bool CPakrunDoc::SaveModified()
{
    // An unmodified text may close at once unless it is a run's log kept nowhere else.
    if (!IsModified())
        return !m_bUnkeptLog || AskToSaveUnkeptLog();
    const QStringList buttons{tr("はい"), tr("いいえ"), tr("キャンセル")};
    const int nChoice = ShowChoiceBox(DialogParent(), QMessageBox::Warning, kAppCaption,
                                      tr("%1 への変更を保存しますか?").arg(m_strTitle), buttons);
    // Yes saves, and the document may close only if the save succeeds; No closes without saving;
    // any other answer keeps the document open.
    if (nChoice == 0)
        return DoFileSave();
    return nChoice == 1;
}

bool CPakrunDoc::AskToSaveUnkeptLog()
{
    const QStringList buttons{tr("保存"), tr("破棄"), tr("キャンセル")};
    const int nChoice = ShowChoiceBox(DialogParent(), QMessageBox::Warning, kAppCaption,
                                      tr("%1 の実行ログは保存されていません。ログフォルダーにも残っていません。\n"
                                         "保存しますか?").arg(m_strTitle), buttons);
    // Save closes only after a successful save, Discard closes at once, and any other answer keeps
    // the log open.
    if (nChoice == 0)
        return DoFileSave();
    return nChoice == 1;
}

QByteArray CPakrunDoc::GetLineBytes(int nLine, const QString& strLine) const
{
    // A long log's lines are not in the editor, whose text stays empty: none is looked up.
    const bool bFromFile = m_bHasOriginal && !m_pLargeLog;
    // The lines are cut on the first call that needs them, which is why m_originalLines is mutable
    // in this const method.
    if (bFromFile && !m_originalLines)
        m_originalLines.emplace(m_baOriginal.toStdString());
    if (bFromFile && nLine >= 0 && nLine < m_originalLines->GetLineCount()) {
        const std::string_view line = m_originalLines->LineBytes(nLine);
        const QByteArray baLine(line.data(), static_cast<qsizetype>(line.size()));
        if (DecodeKeepingBytes(baLine.constData(), baLine.size()) == strLine)
            return baLine;
    }
    // A character without a CP932 form shows as '?' (a run refuses such a text before it
    // starts); kept bytes are written as they were.
    if (m_format.forms.isEmpty() || FindUnencodable(strLine) >= 0)
        return ToCp932(strLine);
    return EncodeCp932File(strLine, ELineBreak::CrLf, m_format.forms);
}

QString CPakrunDoc::GetText() const
{
    QString strText;
    strText.reserve(m_pText->characterCount());
    // Blocks are joined by hand with one '\n' between them and their text taken as it is, so
    // blocks "a", "" and "b" give "a\n\nb". characterCount also counts a separator after the last
    // block, so the reserve is at least the result's length.
    for (QTextBlock block = m_pText->begin(); block.isValid(); block = block.next()) {
        if (block != m_pText->begin())
            strText += QLatin1Char('\n');
        strText += block.text();
    }
    return strText;
}

void CPakrunDoc::SetText(const QString& strText)
{
    // setPlainText clears the undo history, and the flag is cleared after it, so the loaded text
    // counts as unmodified.
    m_pText->setPlainText(strText);
    m_pText->setModified(false);
}

void CPakrunDoc::AttachView(CPakrunView* pView)
{
    m_pView = pView;
}

void CPakrunDoc::DetachView(CPakrunView* pView)
{
    // Only the attached view clears the pointer, so a different view that is going away does not
    // detach the current one.
    if (m_pView == pView)
        m_pView = nullptr;
}

void CPakrunDoc::DeclareCommands()
{
    SetCommands({
        {ID_FILE_SAVE, [this] { DoFileSave(); }},
        {ID_FILE_SAVE_AS, [this] { DoSaveAs(); }},
        {ID_FILE_CLOSE, [this] { OnFileClose(); }},
    });
}

QWidget* CPakrunDoc::DialogParent() const
{
    // Boxes sit over the view; when no view is attached, the active window is their parent, and
    // there may be none.
    if (m_pView)
        return m_pView;
    return QApplication::activeWindow();
}

bool CPakrunDoc::DoFileSave()
{
    // An untitled or read-only document goes through Save As, so a read-only file is never written
    // over by Save.
    if (m_strPathName.isEmpty() || m_bReadOnly)
        return DoSaveAs();
    return DoSave(m_strPathName);
}

QString CPakrunDoc::ProposedSaveName() const
{
    // Scripts and logs are text files: an untitled document is offered as "Pakrun1.txt".
    if (!m_strPathName.isEmpty())
        return m_strPathName;
    return m_strProposedName.isEmpty() ? m_strTitle + QStringLiteral(".txt") : m_strProposedName;
}

// An empty path means the dialog was cancelled, and nothing is saved.
bool CPakrunDoc::DoSaveAs()
{
    const QString strPath = CFileDialog::GetSaveFileName(DialogParent(), ProposedSaveName());
    if (strPath.isEmpty())
        return false;
    return DoSave(strPath);
}

bool CPakrunDoc::DoSave(const QString& strPath)
{
    if (!OnSaveDocument(strPath))
        return false;
    SetPathName(strPath);
    // A long log stays in its viewer, read-only; a saved copy of another text is editable.
    SetReadOnly(m_pLargeLog != nullptr);
    return true;
}

void CPakrunDoc::OnFileClose()
{
    // A close is ignored while this view's run goes on.
    if (m_pView && m_pView->IsRunning())
        return;
    if (!SaveModified())
        return;
    // Answered already: the frame's own close must not ask again.
    const bool bModified = IsModified();
    const bool bUnkeptLog = m_bUnkeptLog;
    // Both flags are cleared only for the frame's close; if there is no frame, or it refuses to
    // close, they are restored so the document still counts as unsaved.
    SetModifiedFlag(false);
    m_bUnkeptLog = false;
    QWidget* pFrame = m_pView ? m_pView->GetParentFrame() : nullptr;
    if (!pFrame || !pFrame->close()) {
        SetModifiedFlag(bModified);
        m_bUnkeptLog = bUnkeptLog;
    }
}

void CPakrunDoc::SetReadOnly(bool bReadOnly)
{
    // Emits only on a real change, so the view is not reset for nothing.
    if (m_bReadOnly == bReadOnly)
        return;
    m_bReadOnly = bReadOnly;
    emit ReadOnlyChanged(m_bReadOnly);
}

} // namespace pakrun
