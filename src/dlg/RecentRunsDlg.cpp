/*
 * Shows one row per RunRecord, in the order given, with columns for the script, start, duration,
 * end and log. A row carries its log path in kLogRole only when the path is non-empty and the file
 * exists while the dialog is built, and Open is enabled only while the current row is visible and
 * carries one. The search field hides every row that lacks its text in all columns. Open, Enter or
 * a double click store the row's path in m_strChosenLog and accept; Show folder may also accept,
 * with a file the user picked. The caller reads GetChosenLog after the dialog was accepted.
 */
#include "dlg/RecentRunsDlg.h"

#include "shell/FileDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pakrun {

namespace {

// kColumns follows the last real column, so it gives the column count and serves as a loop bound.
enum EColumn { kScript, kStart, kDuration, kEnd, kLog, kColumns };

/// The item's role that holds its run's log file (empty when it has none to open).
constexpr int kLogRole = Qt::UserRole;

} // namespace

CRecentRunsDlg::CRecentRunsDlg(const QList<RunRecord>& records, const QString& strLogFolder, QWidget* pParent)
    : QDialog(pParent), m_pSearch(new QLineEdit(this)), m_pList(new QTreeWidget(this)),
      m_pOpen(new QPushButton(tr("開く(&O)"), this)), m_pShowFolder(new QPushButton(tr("フォルダーを表示(&F)"), this)),
      m_strLogFolder(strLogFolder)
{
    setObjectName(QStringLiteral("RecentRunsDlg"));
    setWindowTitle(tr("最近の実行"));
    m_pSearch->setPlaceholderText(tr("スクリプト、日時、結果、ログで絞り込む"));
    m_pSearch->setClearButtonEnabled(true);
    auto* pSearchLabel = new QLabel(tr("検索(&S):"), this);
    pSearchLabel->setBuddy(m_pSearch);

    m_pList->setColumnCount(kColumns);
    m_pList->setHeaderLabels({tr("スクリプト"), tr("開始"), tr("時間"), tr("結果"), tr("ログ")});
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAllColumnsShowFocus(true);
    for (const RunRecord& record : records)
        AddRecord(record);
    // Every column but the last, the log column with its long paths, is fitted to its contents.
    for (int nColumn = 0; nColumn < kLog; ++nColumn)
        m_pList->resizeColumnToContents(nColumn);
    // With no records, topLevelItem(0) is null, so no row is current and Open stays disabled.
    m_pList->setCurrentItem(m_pList->topLevelItem(0));

    auto* pButtons = new QDialogButtonBox(this);
    // With AcceptRole, Open sends accepted, which is routed to OnOpen rather than straight to
    // accept, so the chosen log is set first.
    pButtons->addButton(m_pOpen, QDialogButtonBox::AcceptRole);
    pButtons->addButton(m_pShowFolder, QDialogButtonBox::ActionRole);
    pButtons->addButton(QDialogButtonBox::Close);
    m_pShowFolder->setToolTip(QDir::toNativeSeparators(m_strLogFolder));
    m_pOpen->setDefault(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pSearchRow = new QHBoxLayout;
    pSearchRow->addWidget(pSearchLabel);
    pSearchRow->addWidget(m_pSearch, 1);
    pLayout->addLayout(pSearchRow);
    pLayout->addWidget(m_pList, 1);
    pLayout->addWidget(pButtons);
    // Reading order: the search, the list, Open, Close.
    setTabOrder(m_pSearch, m_pList);
    setTabOrder(m_pList, m_pOpen);
    resize(860, 420);

    // Down in the search field goes to the list, as in a search box of a file dialog.
    m_pSearch->installEventFilter(this);
    connect(m_pSearch, &QLineEdit::textChanged, this, &CRecentRunsDlg::OnSearchChanged);
    connect(m_pList, &QTreeWidget::currentItemChanged, this, &CRecentRunsDlg::UpdateOpenButton);
    connect(m_pList, &QTreeWidget::itemActivated, this, &CRecentRunsDlg::OnOpen);
    connect(pButtons, &QDialogButtonBox::accepted, this, &CRecentRunsDlg::OnOpen);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pShowFolder, &QPushButton::clicked, this, &CRecentRunsDlg::OnShowFolder);
    UpdateOpenButton();
    // The focus starts in the search field, so typing filters at once.
    m_pSearch->setFocus();
}

QString CRecentRunsDlg::EndText(ERunEnd eEnd)
{
    switch (eEnd) {
    case ERunEnd::Finished: return tr("完了");
    case ERunEnd::Cancelled: return tr("キャンセル");
    case ERunEnd::ScriptError: return tr("スクリプトエラー");
    case ERunEnd::OpenFailed: return tr("ポートを開けない");
    case ERunEnd::PortFailed: return tr("ポート異常");
    case ERunEnd::TimedOut: return tr("タイムアウト");
    case ERunEnd::OutOfMemory: return tr("上限で停止");
    }
    return QString();
}

QString CRecentRunsDlg::DurationText(qint64 nMsecs)
{
    // A negative count means the duration is not known, and the cell is left empty.
    if (nMsecs < 0)
        return QString();
    // One decimal place: for example 1234 ms becomes 1.234 and is shown as "1.2 秒".
    return tr("%1 秒").arg(static_cast<double>(nMsecs) / 1000.0, 0, 'f', 1);
}

void CRecentRunsDlg::AddRecord(const RunRecord& record)
{
    auto* pItem = new QTreeWidgetItem(m_pList);
    pItem->setText(kScript, record.strScript);
    pItem->setToolTip(kScript, QDir::toNativeSeparators(record.strScriptPath));
    pItem->setText(kStart, record.start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    pItem->setText(kDuration, DurationText(record.nMsecs));
    pItem->setTextAlignment(kDuration, Qt::AlignRight | Qt::AlignVCenter);
    pItem->setText(kEnd, record.bEndKnown ? EndText(record.eEnd) : tr("不明"));
    QString strLog = QDir::toNativeSeparators(record.strLogPath);
    // There are three cases: no log kept, a kept log whose file has since gone (its path is shown
    // with a note but is not stored, so it cannot be opened), and an existing file, whose path is
    // stored.
    if (record.strLogPath.isEmpty())
        strLog = tr("(残していません)");
    else if (!QFileInfo::exists(record.strLogPath))
        strLog += tr(" (ありません)");
    else
        pItem->setData(kScript, kLogRole, record.strLogPath);
    pItem->setText(kLog, strLog);
}

void CRecentRunsDlg::OnSearchChanged(const QString& strText)
{
    QTreeWidgetItem* pFirstShown = nullptr;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = m_pList->topLevelItem(i);
        // An empty search matches every row. Otherwise the loop stops at the first column whose
        // shown text holds the search text, ignoring case, including the end text and the notes in
        // the log column.
        bool bMatch = strText.isEmpty();
        for (int nColumn = 0; nColumn < kColumns && !bMatch; ++nColumn)
            bMatch = pItem->text(nColumn).contains(strText, Qt::CaseInsensitive);
        pItem->setHidden(!bMatch);
        if (bMatch && !pFirstShown)
            pFirstShown = pItem;
    }
    // The current row is kept while it is still shown; otherwise the first shown row becomes
    // current, or none when nothing matches.
    if (!m_pList->currentItem() || m_pList->currentItem()->isHidden())
        m_pList->setCurrentItem(pFirstShown);
    // Hiding rows need not change the current item, so currentItemChanged may not fire and the
    // button is updated here.
    UpdateOpenButton();
}

void CRecentRunsDlg::UpdateOpenButton()
{
    const QTreeWidgetItem* pItem = m_pList->currentItem();
    m_pOpen->setEnabled(pItem && !pItem->isHidden() && !pItem->data(kScript, kLogRole).toString().isEmpty());
}

void CRecentRunsDlg::OnOpen()
{
    // itemActivated fires for rows without a log too; the enabled state also ensures there is a
    // current row to read.
    if (!m_pOpen->isEnabled())
        return;
    m_strChosenLog = m_pList->currentItem()->data(kScript, kLogRole).toString();
    accept();
}

void CRecentRunsDlg::OnShowFolder()
{
    // The folder is made first, so it can be shown even before any run has left a log.
    QDir().mkpath(m_strLogFolder);
    // A file chosen where no file manager showed the folder opens as a run's log does.
    const QString strPath = CFileDialog::ShowFolder(this, m_strLogFolder);
    // An empty path means no file was chosen, and the dialog stays open.
    if (strPath.isEmpty())
        return;
    m_strChosenLog = strPath;
    accept();
}

bool CRecentRunsDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pSearch && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Down || nKey == Qt::Key_Up) {
            // Both Up and Down only move the focus; the key is consumed, so the current row does
            // not move on this press.
            m_pList->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

} // namespace pakrun
