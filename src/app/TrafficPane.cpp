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
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace pakrun {

namespace {
/// Bytes on one row, as in the log's dump.
constexpr int kBytesPerRow = 16;
const QColor kSentColour(0x00, 0x00, 0xA0);
const QColor kReceivedColour(0x00, 0x70, 0x00);
const QColor kNoteColour(0x70, 0x70, 0x70);

int RowsOf(qsizetype nBytes)
{
    return static_cast<int>((nBytes + kBytesPerRow - 1) / kBytesPerRow);
}

/// "02 4A" for hex bytes typed as "024a", "02 4a" or "0x02 0x4A"; empty for any other text.
QString HexPattern(const QString& strTyped)
{
    QString strDigits = strTyped.simplified();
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
    m_pText->setMaximumBlockCount(kMaxLines);
    m_pText->setFont(FixedJapaneseFont(10));
    m_pText->setUndoRedoEnabled(false);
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
    pRun->FollowTraffic();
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
    const TrafficBatch batch = m_hidden.Take();
    if (!batch.chunks.empty() || batch.nDropped > 0)
        ShowBatch(batch);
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
    std::int64_t nLeftOut = batch.nDropped + nHeadSkipped;
    for (std::size_t i = 0; i < nFirst; ++i)
        nLeftOut += batch.chunks[i].baBytes.size();

    QScrollBar* pScroll = m_pText->verticalScrollBar();
    const bool bAtEnd = pScroll->value() == pScroll->maximum();
    if (nLeftOut > 0)
        AppendNote(tr("(%1 バイトは表示していません)").arg(nLeftOut));
    for (std::size_t i = nFirst; i < batch.chunks.size(); ++i)
        AppendChunk(batch.chunks[i], i == nFirst ? nHeadSkipped : 0);
    if (bAtEnd)
        pScroll->setValue(pScroll->maximum());
    ShowCutNote();
}

void CTrafficPane::AppendChunk(const TrafficChunk& chunk, int nSkip)
{
    const bool bSent = chunk.eDirection == ECaptureDirection::Sent;
    const QString strTime = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(chunk.nMicroseconds / 1000))
                                .toString(QStringLiteral("HH:mm:ss.zzz"));
    const QString strPrefix = strTime + QLatin1Char(' ') + (bSent ? tr("送信") : tr("受信")) + QLatin1Char(' ');
    // The log's own dump, so the rows read as the log's do (CP932 characters whole).
    std::string strDump;
    AppendHexDump(reinterpret_cast<const unsigned char*>(chunk.baBytes.constData()) + nSkip,
                  static_cast<int>(chunk.baBytes.size() - nSkip), strDump, ToCp932(strPrefix).constData());
    QString strRows = FromCp932(QByteArray::fromStdString(strDump));
    strRows.remove(QLatin1Char('\r'));
    strRows.chop(1);
    AppendRows(strRows, bSent ? kSentColour : kReceivedColour, false);
}

void CTrafficPane::AppendNote(const QString& strNote)
{
    AppendRows(strNote, kNoteColour, true);
}

void CTrafficPane::AppendRows(const QString& strRows, const QColor& colour, bool bItalic)
{
    QTextCharFormat format;
    format.setForeground(colour);
    format.setFontItalic(bItalic);
    QTextCursor cursor(m_pText->document());
    cursor.movePosition(QTextCursor::End);
    if (!m_pText->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(strRows, format);
    m_nRowsAdded += strRows.count(QLatin1Char('\n')) + 1;
}

void CTrafficPane::Clear()
{
    m_pText->clear();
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
        m_pText->setTextCursor(kept);
    }
    return false;
}

bool CTrafficPane::LoadShown()
{
    return OpenAppSettings().value(QString::fromLatin1(kTrafficPaneKey), false).toBool();
}

void CTrafficPane::SaveShown(bool bShown)
{
    OpenAppSettings().setValue(QString::fromLatin1(kTrafficPaneKey), bShown);
}

} // namespace pakrun
