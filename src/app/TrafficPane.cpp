/*
 * A dock that shows a run's serial traffic as time-stamped hex-dump rows, coloured by direction,
 * with a text or hex search. While it is visible, each batch is trimmed to its newest rows, dumped
 * through the log's hex dump in CP932 and appended at once. While it is hidden, chunks go into
 * m_hidden, the session is told the traffic is not wanted, and showEvent replays them. The editor
 * keeps at most kMaxLines blocks. m_nRowsAdded counts every row ever added, so ShowCutNote can
 * tell when older rows were dropped.
 */
#include "app/TrafficPane.h"

#include "log/HexDump.h"
#include "serial/AppSettings.h"
#include "session/RunSession.h"
#include "shell/JapaneseFonts.h"
#include "text/Cp932Codec.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <cstdio>

namespace pakrun {

namespace {
/// Bytes on one row, as in the log's dump.
constexpr int kBytesPerRow = 16;
const QColor kSentColour(0x00, 0x00, 0xA0);
const QColor kReceivedColour(0x00, 0x70, 0x00);
const QColor kNoteColour(0x70, 0x70, 0x70);

/// Colours each row by its direction ("hh:mm:ss.zzz MARK ..."); notes are grey italics.
class CRowColours : public QSyntaxHighlighter {
public:
    explicit CRowColours(QTextDocument* pDocument) : QSyntaxHighlighter(pDocument) {}

protected:
    void highlightBlock(const QString& strText) override
    {
        // The time stamp and its space are 13 characters wide, so the direction mark starts at
        // column 13.
        constexpr int kTimeWidth = 13;  // "hh:mm:ss.zzz "
        QTextCharFormat format;
        // Notes begin with '(', while data rows begin with a digit of the time.
        if (strText.startsWith(QLatin1Char('('))) {
            format.setForeground(kNoteColour);
            format.setFontItalic(true);
        } else {
            // The row is compared with the same translated sent mark that ShowBatch encodes for
            // DumpChunk; any other row is painted as received.
            const bool bSent = QStringView(strText).mid(kTimeWidth).startsWith(CTrafficPane::tr("送信"));
            format.setForeground(bSent ? kSentColour : kReceivedColour);
        }
        setFormat(0, static_cast<int>(strText.size()), format);
    }
};

int RowsOf(qsizetype nBytes)
{
    // Rounds up: 17 bytes give (17+15)/16 = 2 rows, and 0 bytes give 0 rows.
    return static_cast<int>((nBytes + kBytesPerRow - 1) / kBytesPerRow);
}

/// "02 4A" for hex bytes typed as "024a", "02 4a" or "0x02 0x4A"; empty for any other text.
QString HexPattern(const QString& strTyped)
{
    QString strDigits = strTyped.simplified();
    // Example: "0x02 0x4a" becomes "02 4a", then "024a", then "02 4A". An odd number of digits, or
    // any non-hex character, gives an empty pattern.
    strDigits.remove(QRegularExpression(QStringLiteral("0[xX]")));
    strDigits.remove(QLatin1Char(' '));
    static const QRegularExpression s_hex(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (!s_hex.match(strDigits).hasMatch())
        return {};
    QStringList bytes;
    for (qsizetype i = 0; i < strDigits.size(); i += 2)
        bytes << strDigits.mid(i, 2).toUpper();
    return bytes.join(QLatin1Char(' '));
}
} // namespace

CTrafficPane::CTrafficPane(QWidget* pParent)
    : QDockWidget(pParent), m_pText(new QPlainTextEdit), m_pFind(new QLineEdit), m_pNote(new QLabel)
{
    setObjectName(QStringLiteral("TrafficPane"));
    setWindowTitle(tr("通信モニター"));
    m_pText->setObjectName(QStringLiteral("TrafficText"));
    m_pText->setReadOnly(true);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Once more than kMaxLines blocks exist, the oldest blocks are dropped.
    m_pText->setMaximumBlockCount(kMaxLines);
    m_pText->setFont(FixedJapaneseFont(10));
    m_pText->setUndoRedoEnabled(false);
    // The highlighter is parented to the document and deleted with it.
    new CRowColours(m_pText->document());  // owned by the document
    m_pFind->setObjectName(QStringLiteral("TrafficFind"));
    m_pFind->setPlaceholderText(tr("検索 (文字または 16 進: 02 4A)"));
    m_pFind->setClearButtonEnabled(true);
    m_pNote->setObjectName(QStringLiteral("TrafficNote"));
    m_pNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* pFindNext = new QPushButton(tr("次を検索"));
    auto* pClear = new QPushButton(tr("消去"));
    pClear->setObjectName(QStringLiteral("TrafficClear"));

    auto* pBar = new QHBoxLayout;
    pBar->setContentsMargins(0, 0, 0, 0);
    pBar->addWidget(m_pFind, 2);
    pBar->addWidget(pFindNext);
    pBar->addWidget(pClear);
    pBar->addWidget(m_pNote, 3);
    auto* pBody = new QWidget;
    auto* pLayout = new QVBoxLayout(pBody);
    pLayout->setContentsMargins(2, 2, 2, 2);
    pLayout->addLayout(pBar);
    pLayout->addWidget(m_pText);
    setWidget(pBody);

    connect(m_pFind, &QLineEdit::returnPressed, this, &CTrafficPane::OnFindEntered);
    connect(pFindNext, &QPushButton::clicked, this, &CTrafficPane::OnFindEntered);
    connect(pClear, &QPushButton::clicked, this, &CTrafficPane::Clear);
}

void CTrafficPane::Follow(CRunSession* pRun)
{
    m_pRun = pRun;
    pRun->FollowTraffic();
    // The pane tells the session whether it is visible now; showEvent and hideEvent keep that
    // setting current afterwards.
    pRun->SetTrafficWanted(isVisible());
    connect(pRun, &CRunSession::TrafficSeen, this, &CTrafficPane::AddTraffic);
}

void CTrafficPane::AddTraffic(const TrafficBatch& batch)
{
    if (isVisible()) {
        ShowBatch(batch);
        return;
    }
    // Hidden: nothing is laid out, only the newest bytes are kept for when it is shown.
    m_hidden.NoteDropped(batch.nDropped);
    for (const TrafficChunk& chunk : batch.chunks)
        m_hidden.Push(chunk.eDirection, chunk.nMicroseconds, reinterpret_cast<const unsigned char*>(chunk.baBytes.constData()),
                      static_cast<int>(chunk.baBytes.size()));
}

void CTrafficPane::showEvent(QShowEvent* pEvent)
{
    QDockWidget::showEvent(pEvent);
    if (m_pRun)
        m_pRun->SetTrafficWanted(true);
    // Take empties the hidden buffer, so the same bytes are never shown twice.
    const TrafficBatch batch = m_hidden.Take();
    if (!batch.chunks.empty() || batch.nDropped > 0)
        ShowBatch(batch);
}

void CTrafficPane::hideEvent(QHideEvent* pEvent)
{
    QDockWidget::hideEvent(pEvent);
    if (m_pRun)
        m_pRun->SetTrafficWanted(false);
}

void CTrafficPane::closeEvent(QCloseEvent* pEvent)
{
    QDockWidget::closeEvent(pEvent);
    emit ClosedByUser();
}

void CTrafficPane::ShowBatch(const TrafficBatch& batch)
{
    // The newest kRowsPerBatch rows are shown; the bytes before them are counted as left out.
    std::size_t nFirst = batch.chunks.size();
    int nRows = 0;
    int nHeadSkipped = 0;
    // Walks the chunks from newest to oldest, adding rows until the next chunk does not fit. A
    // chunk that fits only partly is shown from a row boundary. For example, with 2 rows of room,
    // a 40-byte chunk skips its first 40-32=8 bytes.
    while (nFirst > 0) {
        const qsizetype nSize = batch.chunks[nFirst - 1].baBytes.size();
        const int nRoom = kRowsPerBatch - nRows;
        if (RowsOf(nSize) > nRoom) {
            if (nRoom > 0) {
                --nFirst;
                nHeadSkipped = static_cast<int>(nSize - qsizetype(nRoom) * kBytesPerRow);
            }
            break;
        }
        nRows += RowsOf(nSize);
        --nFirst;
    }
    // The left-out count is the bytes the session dropped, plus the partial chunk's head, plus
    // every older chunk.
    std::int64_t nLeftOut = batch.nDropped + nHeadSkipped;
    for (std::size_t i = 0; i < nFirst; ++i)
        nLeftOut += batch.chunks[i].baBytes.size();

    // One text for the whole batch, decoded and inserted at once: a row costs no more than
    // its dump.
    const qint64 nOffsetMs = qint64(QDateTime::currentDateTime().offsetFromUtc()) * 1000;
    // The marks are encoded to CP932 because the whole dump is built as bytes and decoded once as
    // CP932.
    m_strSentMark = ToCp932(tr("送信")).toStdString();
    m_strReceivedMark = ToCp932(tr("受信")).toStdString();
    std::string strDump;
    for (std::size_t i = nFirst; i < batch.chunks.size(); ++i)
        DumpChunk(batch.chunks[i], i == nFirst ? nHeadSkipped : 0, nOffsetMs, strDump);
    QString strRows = nLeftOut > 0 ? tr("(%1 バイトは表示していません)").arg(nLeftOut) + QLatin1Char('\n') : QString();
    QString strDumped = FromCp932(QByteArray::fromStdString(strDump));
    // Any CR from the dump is removed, so only '\n' splits rows into blocks.
    strDumped.remove(QLatin1Char('\r'));
    // Pairs that stand for no character, or for one no font has (the user-defined area),
    // show as the dump shows any other byte that is no character.
    for (QChar& ch : strDumped) {
        // 0xE000–0xF8FF is Unicode's private use area.
        if (ch == QChar::ReplacementCharacter || (ch.unicode() >= 0xE000 && ch.unicode() <= 0xF8FF) || ch.isSurrogate())
            ch = QLatin1Char('.');
    }
    strRows += strDumped;
    // The trailing newline is chopped because AppendRows starts its own new block; otherwise an
    // empty row would follow.
    if (strRows.endsWith(QLatin1Char('\n')))
        strRows.chop(1);
    if (strRows.isEmpty())
        return;

    QScrollBar* pScroll = m_pText->verticalScrollBar();
    // The view follows new rows only if it was already at the bottom, so a user who has scrolled
    // up keeps their place.
    const bool bAtEnd = pScroll->value() == pScroll->maximum();
    AppendRows(strRows);
    if (bAtEnd)
        pScroll->setValue(pScroll->maximum());
    ShowCutNote();
}

void CTrafficPane::DumpChunk(const TrafficChunk& chunk, int nSkip, qint64 nOffsetMs, std::string& strDump)
{
    // The local time of day to the millisecond; the offset from UTC is the batch's.
    constexpr qint64 kDayMs = 24 * 3600 * 1000;
    // The double modulo keeps the result in [0, kDayMs) even when the shifted time is negative;
    // -1000 ms gives 86399000, shown as 23:59:59.000.
    const qint64 nMs = ((static_cast<qint64>(chunk.nMicroseconds / 1000) + nOffsetMs) % kDayMs + kDayMs) % kDayMs;
    char szTime[16];
    std::snprintf(szTime, sizeof szTime, "%02d:%02d:%02d.%03d", int(nMs / 3600000), int(nMs / 60000 % 60),
                  int(nMs / 1000 % 60), int(nMs % 1000));
    const bool bSent = chunk.eDirection == ECaptureDirection::Sent;
    const std::string strPrefix = std::string(szTime) + ' ' + (bSent ? m_strSentMark : m_strReceivedMark) + ' ';
    // The log's own dump, so the rows read as the log's do (CP932 characters whole).
    AppendHexDump(reinterpret_cast<const unsigned char*>(chunk.baBytes.constData()) + nSkip,
                  static_cast<int>(chunk.baBytes.size() - nSkip), strDump, strPrefix.c_str());
}

void CTrafficPane::AppendRows(const QString& strRows)
{
    QTextCursor cursor(m_pText->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_pText->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(strRows);
    // The rows added are the newlines plus one, so "a\nb" counts 2.
    m_nRowsAdded += strRows.count(QLatin1Char('\n')) + 1;
}

void CTrafficPane::Clear()
{
    m_pText->clear();
    // The taken batch is discarded, which empties the hidden buffer as well.
    m_hidden.Take();
    m_nRowsAdded = 0;
    m_pNote->clear();
}

void CTrafficPane::ShowCutNote()
{
    if (m_nRowsAdded > kMaxLines)
        m_pNote->setText(tr("最新の %1 行だけを表示しています (古い行は消しました)").arg(kMaxLines));
    else if (!m_pNote->text().isEmpty())
        m_pNote->clear();
}

QString CTrafficPane::GetNote() const
{
    return m_pNote->text();
}

void CTrafficPane::OnFindEntered()
{
    const QString strWhat = m_pFind->text();
    if (strWhat.isEmpty())
        return;
    if (Find(strWhat)) {
        ShowCutNote();
        return;
    }
    m_pNote->setText(tr("見つかりません: %1").arg(strWhat));
}

bool CTrafficPane::Find(const QString& strWhat)
{
    const QString strHex = HexPattern(strWhat);
    // The typed text is tried first, then its hex form; each search wraps round once from the
    // start.
    for (const QString& strLook : {strWhat, strHex}) {
        if (strLook.isEmpty())
            continue;
        if (m_pText->find(strLook))
            return true;
        // Once round: from the first row on.
        const QTextCursor kept = m_pText->textCursor();
        m_pText->moveCursor(QTextCursor::Start);
        if (m_pText->find(strLook))
            return true;
        // On a miss the earlier cursor is restored, so the selection does not jump to the top.
        m_pText->setTextCursor(kept);
    }
    return false;
}

bool CTrafficPane::LoadShown()
{
    // The pane starts hidden unless a shown state was saved.
    return OpenAppSettings().value(QString::fromLatin1(kTrafficPaneKey), false).toBool();
}

void CTrafficPane::SaveShown(bool bShown)
{
    OpenAppSettings().setValue(QString::fromLatin1(kTrafficPaneKey), bShown);
}

} // namespace pakrun
