#include "dlg/PortDlg.h"

#include "app/MainFrame.h"
#include "dlg/JapaneseFonts.h"
#include "dlg/UpDownCtrl.h"
#include "serial/PortList.h"
#include "serial/PortMap.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pakrun {

CPortDlg::CPortDlg(QWidget* pParent, int nPort)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_nStartPort(nPort),
      m_pOk(new QPushButton(QStringLiteral("OK"), this)),
      m_pCancel(new QPushButton(QStringLiteral("キャンセル"), this)), m_pEdit(new QLineEdit(this)),
      m_pSpin(new CUpDownCtrl(this)), m_pDeviceLabel(new QLabel(this)), m_pDevice(new QComboBox(this)),
      m_pDeviceNote(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Pakrun"));
    setFont(ProportionalJapaneseFont(11));
    m_pOk->setDefault(true);
    m_pEdit->setObjectName(QStringLiteral("IDC_PORT_EDIT"));
    m_pSpin->setObjectName(QStringLiteral("IDC_PORT_SPIN"));
    m_pEdit->setAlignment(Qt::AlignCenter);
    m_pEdit->setReadOnly(true);
    m_pEdit->setFixedWidth(48);
    m_pEdit->installEventFilter(this);
    m_pSpin->SetRange(CPortMap::kFirstPort, CPortMap::kLastPort);
    m_pDevice->setEditable(true);
    m_pDevice->setMinimumContentsLength(24);
    m_pDevice->setInsertPolicy(QComboBox::NoInsert);
    m_pDeviceNote->setWordWrap(true);
    FillDetectedPorts();

    auto* pNumber = new QHBoxLayout;
    pNumber->addStretch();
    pNumber->addWidget(m_pEdit);
    pNumber->addWidget(m_pSpin);
    pNumber->addStretch();
    pNumber->setSpacing(0);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    pButtons->addStretch();
    auto* pLayout = new QVBoxLayout(this);
    auto* pHeading = new QLabel(QStringLiteral("通信ポート番号の設定"), this);
    pHeading->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(pHeading);
    pLayout->addLayout(pNumber);
    pLayout->addSpacing(6);
    pLayout->addWidget(m_pDeviceLabel);
    pLayout->addWidget(m_pDevice);
    pLayout->addWidget(m_pDeviceNote);
    pLayout->addSpacing(6);
    pLayout->addLayout(pButtons);
    pLayout->setSizeConstraint(QLayout::SetFixedSize);

    // OK, Cancel, the number (which passes the focus on to OK), then the device and the arrows:
    // Shift+Tab from OK reaches the arrows.
    setTabOrder(m_pOk, m_pCancel);
    setTabOrder(m_pCancel, m_pEdit);
    setTabOrder(m_pEdit, m_pDevice);
    setTabOrder(m_pDevice, m_pSpin);

    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pSpin, &CUpDownCtrl::PosChanged, this, &CPortDlg::OnPosChanged);
    connect(m_pDevice, &QComboBox::editTextChanged, this, &CPortDlg::OnDeviceEdited);
}

void CPortDlg::FillDetectedPorts()
{
    for (const PortInfo& info : ListPorts()) {
        const QString strPath = QString::fromStdString(info.strPath);
        const QString strDescription = QString::fromStdString(info.strDescription);
        m_pDevice->addItem(strPath, strDescription);
    }
}

void CPortDlg::showEvent(QShowEvent* pEvent)
{
    QDialog::showEvent(pEvent);
    // Every showing starts from the port the next run would open.
    int nPort = m_nStartPort;
    if (nPort == 0) {
        const CMainFrame* pFrame = CMainFrame::GetMainFrame();
        nPort = pFrame ? pFrame->m_nCommPort : CPortMap::kFirstPort;
    }
    m_pSpin->SetRange(CPortMap::kFirstPort, CPortMap::kLastPort);
    m_pSpin->SetPos(nPort);
    m_pOk->setFocus();
}

bool CPortDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The number is never typed: the edit box hands the focus on to OK.
    if (pWatched == m_pEdit && pEvent->type() == QEvent::FocusIn)
        m_pOk->setFocus(Qt::OtherFocusReason);
    return QDialog::eventFilter(pWatched, pEvent);
}

void CPortDlg::OnPosChanged(int nPos)
{
    m_pEdit->setText(QString::number(nPos));
    m_pDeviceLabel->setText(QStringLiteral("ポート %1 で開くデバイス:").arg(nPos));
    const auto it = m_edits.find(nPos);
    const QString strDevice = it != m_edits.end() ? it->second
                                                  : QString::fromStdString(CPortMap().DeviceFor(nPos));
    m_bShowingPort = true;
    m_pDevice->setEditText(strDevice);
    m_bShowingPort = false;
    ShowDeviceNote(strDevice);
}

void CPortDlg::OnDeviceEdited(const QString& strDevice)
{
    if (!m_bShowingPort)
        m_edits[m_pSpin->GetPos()] = strDevice.trimmed();
    ShowDeviceNote(strDevice.trimmed());
}

void CPortDlg::ShowDeviceNote(const QString& strDevice)
{
    const int nFound = m_pDevice->findText(strDevice);
    QString strNote;
    if (strDevice.isEmpty())
        strNote = QStringLiteral("(空欄: 既定の %1)").arg(QString::fromStdString(CPortMap::DefaultDevice(m_pSpin->GetPos())));
    else if (nFound >= 0)
        strNote = m_pDevice->itemData(nFound).toString().isEmpty() ? QStringLiteral("(検出されたデバイス)")
                                                                   : m_pDevice->itemData(nFound).toString();
    else
        strNote = QStringLiteral("(このデバイスは見つかっていません)");
    m_pDeviceNote->setText(strNote);
}

void CPortDlg::accept()
{
    m_nPort = m_pEdit->text().toInt();
    CPortMap portMap;
    for (const auto& [nPort, strDevice] : m_edits)
        portMap.SetDevice(nPort, strDevice.toStdString());
    QDialog::accept();
}

} // namespace pakrun
