/*
 * Shows in a status-bar label the port number, the device the port map gives for it, and the line
 * settings read from the active view's script header. Show swaps in a new view or port and reads
 * again only what changed. Edits that start before the script's body restart a single-shot timer,
 * and its timeout reads the header again and repaints the text. ReadSettings sets m_nBodyStart,
 * which is what lets OnContentsChange ignore edits in the body.
 */
#include "app/PortPane.h"

#include "doc/PakrunView.h"
#include "script/HeaderSettings.h"
#include "serial/PortMap.h"

#include <QTextBlock>
#include <QTextDocument>

namespace pakrun {

namespace {

// The pause after the last header edit before the header is parsed again; each new edit restarts
// it.
constexpr int kReadDelayMs = 300;

} // namespace

QString DescribeLineSettings(const LineSettings& settings)
{
    return QStringLiteral("%1 bps %2%3%4")
        .arg(settings.nBaud)
        .arg(settings.nDataBits)
        .arg(QLatin1Char(ParityLetter(settings.parity)))
        .arg(QLatin1String(StopBitsName(settings.stopBits)));
}

CPortPane::CPortPane(QWidget* pParent) : QLabel(pParent)
{
    setObjectName(QStringLiteral("PortPane"));
    m_readTimer.setSingleShot(true);
    m_readTimer.setInterval(kReadDelayMs);
    connect(&m_readTimer, &QTimer::timeout, this, [this] {
        ReadSettings();
        UpdateText();
    });
}

void CPortPane::Show(int nPort, CPakrunView* pView)
{
    bool bChanged = false;
    // Switching views drops the old document's connection and any pending reread, so edits in the
    // window left behind no longer reach this pane.
    if (pView != m_pView) {
        disconnect(m_contentsChange);
        m_readTimer.stop();
        m_pView = pView;
        if (pView)
            m_contentsChange = connect(pView->document(), &QTextDocument::contentsChange, this,
                                       &CPortPane::OnContentsChange);
        ReadSettings();
        bChanged = true;
    }
    // The port map is read from the settings only when the port may have changed.
    if (nPort != m_nPort) {
        m_nPort = nPort;
        m_strDevice = QString::fromStdString(CPortMap().DeviceFor(nPort));
        bChanged = true;
    }
    if (bChanged)
        UpdateText();
}

void CPortPane::OnContentsChange(int nPosition, int nRemoved, int nAdded)
{
    (void)nRemoved;
    (void)nAdded;
    // An edit in the body leaves the header as it was.
    if (m_nBodyStart >= 0 && nPosition >= m_nBodyStart)
        return;
    // Restarting the single-shot timer means a burst of typing gives one reread, 300 ms after the
    // last edit.
    m_readTimer.start();
}

void CPortPane::ReadSettings()
{
    m_settings.reset();
    // With -1, OnContentsChange rereads after every edit, so a refused header is checked again
    // while it is being corrected.
    m_nBodyStart = -1;
    if (!m_pView)
        return;
    if (const std::optional<HeaderSettings> header = ReadHeaderSettings(*m_pView)) {
        m_settings = header->settings;
        const QTextBlock body = m_pView->document()->findBlockByNumber(header->nBodyLine);
        // When the body line lies past the last block, the body starts at the document's end, so
        // every edit counts as a header edit.
        m_nBodyStart = body.isValid() ? body.position() : m_pView->document()->characterCount();
    }
}

void CPortPane::UpdateText()
{
    if (m_settings)
        setText(tr("ポート %1: %2, %3").arg(m_nPort).arg(m_strDevice, DescribeLineSettings(*m_settings)));
    else
        setText(tr("ポート %1: %2").arg(m_nPort).arg(m_strDevice));
}

} // namespace pakrun
