#include "doc/LogViewer.h"

#include "doc/LogLines.h"
#include "shell/CommandIds.h"
#include "shell/JapaneseFonts.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>

namespace pakrun {

namespace {

/// The lines of the log as rows of one column, each decoded when it is asked for.
class CLogLineModel : public QAbstractListModel {
public:
    CLogLineModel(const CLogLines& lines, QSize rowSize, QObject* pParent)
        : QAbstractListModel(pParent), m_lines(lines), m_rowSize(rowSize)
    {
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_lines.GetLineCount(); }

    QVariant data(const QModelIndex& index, int nRole) const override
    {
        if (nRole == Qt::DisplayRole)
            return m_lines.LineText(index.row());
        if (nRole == Qt::SizeHintRole)
            return m_rowSize;
        return {};
    }

private:
    const CLogLines& m_lines;
    QSize m_rowSize;
};

/// Paints a row as the editor shows a line: its number in a grey margin, then the text with
/// its tabs, on white (light blue on the caret's line) or, when selected, in the selection's
/// colours.
class CLogLineDelegate : public QStyledItemDelegate {
public:
    CLogLineDelegate(int nMargin, qreal dTabStop, QObject* pParent)
        : QStyledItemDelegate(pParent), m_nMargin(nMargin)
    {
        m_option.setTabStopDistance(dTabStop);
        m_option.setWrapMode(QTextOption::NoWrap);
    }

    void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect rect = option.rect;
        const QRect number(rect.left(), rect.top(), m_nMargin - 4, rect.height());
        pPainter->fillRect(QRect(rect.left(), rect.top(), m_nMargin, rect.height()), QColor(240, 240, 240));
        pPainter->setPen(Qt::gray);
        pPainter->drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(index.row() + 1));
        const QRect text = rect.adjusted(m_nMargin, 0, 0, 0);
        const bool bSelected = (option.state & QStyle::State_Selected) != 0;
        // The caret's line is tinted, as the list has no caret to show where it stands.
        const auto* pView = qobject_cast<const QAbstractItemView*>(option.widget);
        const bool bCurrent = pView && pView->currentIndex() == index;
        pPainter->fillRect(text, bSelected ? option.palette.highlight() : QBrush(bCurrent ? QColor(232, 240, 255) : Qt::white));
        pPainter->setPen(bSelected ? option.palette.highlightedText().color() : QColor(Qt::black));
        pPainter->drawText(QRectF(text.adjusted(4, 0, 0, 0)), index.data().toString(), m_option);
    }

private:
    int m_nMargin;
    QTextOption m_option;
};

/// True when strLine holds strFind as options say, from nFrom on.
bool LineHolds(const QString& strLine, const FindOptions& options)
{
    const Qt::CaseSensitivity cs = options.bMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype n = strLine.indexOf(options.strFind, 0, cs); n >= 0; n = strLine.indexOf(options.strFind, n + 1, cs)) {
        if (!options.bWholeWord)
            return true;
        const qsizetype nEnd = n + options.strFind.size();
        const bool bStartsWord = n == 0 || !strLine[n - 1].isLetterOrNumber();
        const bool bEndsWord = nEnd >= strLine.size() || !strLine[nEnd].isLetterOrNumber();
        if (bStartsWord && bEndsWord)
            return true;
    }
    return false;
}

} // namespace

CLogViewer::CLogViewer(const CLogLines& lines, QWidget* pParent) : QListView(pParent), m_lines(lines)
{
    setObjectName(QStringLiteral("LogViewer"));
    setFont(FixedJapaneseFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    setPalette(palette);
    // Every row is as high as a line and as wide as the longest: the list lays out no row.
    const QFontMetrics metrics(font());
    const int nDigits = static_cast<int>(QString::number(std::max(1, lines.GetLineCount())).size());
    const int nMargin = 8 + metrics.horizontalAdvance(QLatin1Char('9')) * std::max(3, nDigits);
    const QSize rowSize(nMargin + 8 + metrics.horizontalAdvance(QLatin1Char('0')) * (lines.GetLongestLine() + 8),
                        metrics.height());
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setModel(new CLogLineModel(lines, rowSize, this));
    setItemDelegate(new CLogLineDelegate(nMargin, logicalDpiX() / 3.0, this));
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &CLogViewer::StatesChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CLogViewer::StatesChanged);
    DeclareCommands();
    SelectLine(0);
}

int CLogViewer::GetCurrentLine() const
{
    return std::max(0, currentIndex().row());
}

void CLogViewer::SelectLine(int nLine)
{
    const QModelIndex index = model()->index(nLine, 0);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

bool CLogViewer::HasSelection() const
{
    return selectionModel()->hasSelection();
}

QString CLogViewer::SelectedText() const
{
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int nRow = range.top(); nRow <= range.bottom(); ++nRow)
            rows.append(nRow);
    }
    std::sort(rows.begin(), rows.end());
    QStringList lines;
    lines.reserve(rows.size());
    for (const int nRow : rows)
        lines.append(m_lines.LineText(nRow));
    return lines.join(QLatin1Char('\n'));
}

void CLogViewer::OnCopy()
{
    QApplication::clipboard()->setText(SelectedText());
}

bool CLogViewer::FindText(const FindOptions& options)
{
    const int nLines = m_lines.GetLineCount();
    if (options.strFind.isEmpty() || nLines == 0)
        return false;
    const int nStep = options.bDown ? 1 : -1;
    int nLine = GetCurrentLine();
    for (int i = 0; i < nLines; ++i) {
        nLine = (nLine + nStep + nLines) % nLines;
        if (LineHolds(m_lines.LineText(nLine), options)) {
            SelectLine(nLine);
            return true;
        }
    }
    return false;
}

void CLogViewer::OnEditFind()
{
    if (!m_pFindDlg) {
        m_pFindDlg = new CFindReplaceDlg(false, LastFind(), this);
        m_pFindDlg->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_pFindDlg, &CFindReplaceDlg::FindNextClicked, this, &CLogViewer::OnFindNextClicked);
    } else {
        m_pFindDlg->SetOptions(LastFind());
    }
    m_pFindDlg->show();
    m_pFindDlg->raise();
    m_pFindDlg->activateWindow();
}

void CLogViewer::OnFindNextClicked()
{
    LastFind() = m_pFindDlg->Options();
    emit StatesChanged();  // F3 looks for this text now
    m_pFindDlg->ShowNotFound(!FindText(LastFind()));
}

void CLogViewer::OnEditRepeat()
{
    if (!FindText(LastFind()))
        QApplication::beep();
}

void CLogViewer::keyPressEvent(QKeyEvent* pEvent)
{
    // The caret keys within a line move the view sideways, as the caret would take it; with
    // Ctrl, Home and End go to the first and last line as the list does.
    QScrollBar* pBar = horizontalScrollBar();
    const int nStep = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    if (!(pEvent->modifiers() & Qt::ControlModifier)) {
        switch (pEvent->key()) {
        case Qt::Key_Home: pBar->setValue(pBar->minimum()); return;
        case Qt::Key_End: pBar->setValue(pBar->maximum()); return;
        case Qt::Key_Left: pBar->setValue(pBar->value() - nStep); return;
        case Qt::Key_Right: pBar->setValue(pBar->value() + nStep); return;
        default: break;
        }
    }
    QListView::keyPressEvent(pEvent);
}

void CLogViewer::DeclareCommands()
{
    // Editing commands are not declared: the route finds them disabled further on.
    SetCommands({
        {ID_EDIT_COPY, [this] { OnCopy(); }, [this](CCmdUI& cmdUI) { cmdUI.Enable(HasSelection()); }},
        {ID_EDIT_SELECT_ALL, [this] { selectAll(); }, [this](CCmdUI& cmdUI) { cmdUI.Enable(m_lines.GetLineCount() > 0); }},
        {ID_EDIT_FIND, [this] { OnEditFind(); }},
        {ID_EDIT_REPEAT, [this] { OnEditRepeat(); },
         [](CCmdUI& cmdUI) { cmdUI.Enable(!LastFind().strFind.isEmpty()); }},
    });
}

} // namespace pakrun
