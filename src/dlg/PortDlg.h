#pragma once
// The port number dialog: a number from 1 to 16, typed or stepped with its up-down arrows, and
// the device that number opens on this machine, chosen from the detected serial ports or
// typed (a path, or a device URL such as rfc2217://host:port), with the modem lines it
// raises and how long its open waits for the device to appear. OK leaves the number in m_nPort and keeps the device choices in the settings.

#include "serial/ModemLines.h"

#include <QDialog>

#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace pakrun {

class CUpDownCtrl;

inline constexpr int IDC_PORT_EDIT = 1001;
inline constexpr int IDC_PORT_SPIN = 1002;

class CPortDlg : public QDialog {
    Q_OBJECT
public:
    /// nPort: the number to start at, the port the next run opens.
    explicit CPortDlg(int nPort, QWidget* pParent = nullptr);

    int m_nPort = 0;  ///< the number chosen, valid after OK

    QLineEdit* GetEdit() const { return m_pEdit; }
    CUpDownCtrl* GetSpin() const { return m_pSpin; }
    QComboBox* GetDeviceBox() const { return m_pDevice; }
    QPushButton* GetOkButton() const { return m_pOk; }
    QPushButton* GetCancelButton() const { return m_pCancel; }
    QLabel* GetDeviceNote() const { return m_pDeviceNote; }
    QCheckBox* GetRaiseDtrBox() const { return m_pRaiseDtr; }
    QCheckBox* GetRaiseRtsBox() const { return m_pRaiseRts; }
    QSpinBox* GetWaitBox() const { return m_pWait; }

    void accept() override;

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void FillDetectedPorts();
    void OnPosChanged(int nPos);
    void OnNumberTyped(const QString& strNumber);
    void OnDeviceEdited(const QString& strDevice);
    void ShowDeviceNote(const QString& strDevice);
    void OnLinesEdited();
    void OnWaitEdited(int nSeconds);
    QString DescribeUnlisted(const QString& strDevice) const;

    int m_nStartPort;
    QPushButton* m_pOk;
    QPushButton* m_pCancel;
    QLineEdit* m_pEdit;
    CUpDownCtrl* m_pSpin;
    QLabel* m_pDeviceLabel;
    QComboBox* m_pDevice;
    QLabel* m_pDeviceNote;
    QCheckBox* m_pRaiseDtr;
    QCheckBox* m_pRaiseRts;
    QSpinBox* m_pWait;
    std::map<int, QString> m_edits;  ///< devices chosen in this dialog, by port number
    std::map<int, ModemLines> m_lineEdits;  ///< modem lines chosen in this dialog, by port number
    std::map<int, int> m_waitEdits;  ///< waits (seconds) chosen in this dialog, by port number
    bool m_bShowingPort = false;     ///< the device box is being filled, not edited
};

} // namespace pakrun
