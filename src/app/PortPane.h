#pragma once
// The status bar pane of the port a run opens: its number, its device, and the line
// settings of the active script's header. The header is read again a moment after an edit
// before the script's body, so that typing stays cheap.

#include "script/LineSettings.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace pakrun {

class CPakrunView;

class CPortPane : public QLabel {
    Q_OBJECT
public:
    explicit CPortPane(QWidget* pParent);

    /// Shows port nPort with the settings of pView's script (nullptr: no window); what has
    /// not changed since the last call is not read again.
    void Show(int nPort, CPakrunView* pView);
    /// The port map may have changed: the next Show reads the device again.
    void ForgetDevice() { m_nPort = 0; }

private:
    void OnContentsChange(int nPosition, int nRemoved, int nAdded);
    void ReadSettings();
    void UpdateText();

    int m_nPort = 0;  ///< the port shown; 0 when its device must be read again
    QString m_strDevice;
    QPointer<CPakrunView> m_pView;
    QMetaObject::Connection m_contentsChange;
    std::optional<LineSettings> m_settings;
    int m_nBodyStart = -1;  ///< where the script's body begins; -1 when the header was refused
    QTimer m_readTimer;     ///< the pause after an edit before the header is read again
};

/// "9600 bps 8N1": baud, data bits, parity letter, stop bits.
QString DescribeLineSettings(const LineSettings& settings);

} // namespace pakrun
