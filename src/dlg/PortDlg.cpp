/*
 * Lets the user choose a port number between CPortMap::kFirstPort and kLastPort, in a line edit
 * kept in step with an up-down control, and shows for that number the device it opens, whether DTR
 * and RTS are raised, and how many seconds the open waits. Each shown value comes from this
 * dialog's per-port edit maps when the user has changed it here, and otherwise from a fresh
 * CPortMap. Switching numbers therefore keeps the edits already made for other ports.
 * m_bShowingPort stops the filling that OnPosChanged does from being recorded as edits. accept
 * hands every recorded edit to a CPortMap and sets m_nPort; closing any other way drops the edits.
 */
#include "dlg/PortDlg.h"

#include "dlg/UpDownCtrl.h"
#include "serial/AppSettings.h"
#include "serial/DeviceUrl.h"
#include "serial/PortList.h"
#include "serial/PortMap.h"
#include "shell/JapaneseFonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace pakrun {

// CustomizeWindowHint together with WindowTitleHint asks for a title bar without the default
// window buttons.
CPortDlg::CPortDlg(int nPort, QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_nStartPort(nPort),
      m_pOk(new QPushButton(QStringLiteral("OK"), this)),
      m_pCancel(new QPushButton(tr("キャンセル"), this)), m_pEdit(new QLineEdit(this)),
      m_pSpin(new CUpDownCtrl(this)), m_pDeviceLabel(new QLabel(this)), m_pDevice(new QComboBox(this)),
      m_pDeviceNote(new QLabel(this)), m_pRaiseDtr(new QCheckBox(tr("開くとき DTR を上げる"), this)),
      m_pRaiseRts(new QCheckBox(tr("開くとき RTS を上げる"), this)), m_pWait(new QSpinBox(this))
{
    setWindowTitle(QString::fromLatin1(kAppName));
    setFont(ProportionalJapaneseFont(11));
    m_pOk->setDefault(true);
    m_pEdit->setObjectName(QStringLiteral("IDC_PORT_EDIT"));
    m_pSpin->setObjectName(QStringLiteral("IDC_PORT_SPIN"));
    m_pEdit->setAlignment(Qt::AlignCenter);
    m_pEdit->setFixedWidth(48);
    // The validator takes the edit as its parent. A number outside the range counts as
    // intermediate input, so hasAcceptableInput stays false for it.
    m_pEdit->setValidator(new QIntValidator(CPortMap::kFirstPort, CPortMap::kLastPort, m_pEdit));
    // Up and Down in the number step it as the arrows do.
    m_pEdit->installEventFilter(this);
    m_pSpin->SetRange(CPortMap::kFirstPort, CPortMap::kLastPort);
    m_pDevice->setEditable(true);
    m_pDevice->setMinimumContentsLength(24);
    // Typed text stays in the edit field and is never added as an item, so the items hold only
    // detected ports, and findText in ShowDeviceNote can tell a detected device from a typed one.
    m_pDevice->setInsertPolicy(QComboBox::NoInsert);
    m_pDeviceNote->setWordWrap(true);
    // For boards that re-enumerate after a reset: the open waits for the device to appear.
    m_pWait->setRange(0, CPortMap::kMaxWaitSeconds);
    // The lowest value, 0, shows this text instead of "0 秒".
    m_pWait->setSpecialValueText(tr("待たない"));
    m_pWait->setSuffix(tr(" 秒"));
    // Each item's data holds the port's description, which ShowDeviceNote shows as the note.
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
    auto* pHeading = new QLabel(tr("通信ポート番号の設定"), this);
    pHeading->setAlignment(Qt::AlignCenter);
    pLayout->addWidget(pHeading);
    pLayout->addLayout(pNumber);
    pLayout->addSpacing(6);
    pLayout->addWidget(m_pDeviceLabel);
    pLayout->addWidget(m_pDevice);
    pLayout->addWidget(m_pDeviceNote);
    pLayout->addWidget(m_pRaiseDtr);
    pLayout->addWidget(m_pRaiseRts);
    auto* pWait = new QHBoxLayout;
    pWait->addWidget(new QLabel(tr("デバイスが現れるまで待つ:"), this));
    pWait->addWidget(m_pWait);
    pWait->addStretch();
    pLayout->addLayout(pWait);
    pLayout->addSpacing(6);
    pLayout->addLayout(pButtons);
    // The dialog takes its size from the layout and cannot be resized; it grows or shrinks as the
    // wrapped note changes length.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab follows reading order: the number, its arrows, the device, the modem lines, OK, Cancel.
    setTabOrder(m_pEdit, m_pSpin);
    setTabOrder(m_pSpin, m_pDevice);
    setTabOrder(m_pDevice, m_pRaiseDtr);
    setTabOrder(m_pRaiseDtr, m_pRaiseRts);
    setTabOrder(m_pRaiseRts, m_pWait);
    setTabOrder(m_pWait, m_pOk);
    setTabOrder(m_pOk, m_pCancel);
    // Closes the loop, so Tab from Cancel returns to the number.
    setTabOrder(m_pCancel, m_pEdit);

    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pSpin, &CUpDownCtrl::PosChanged, this, &CPortDlg::OnPosChanged);
    connect(m_pEdit, &QLineEdit::textEdited, this, &CPortDlg::OnNumberTyped);
    connect(m_pDevice, &QComboBox::editTextChanged, this, &CPortDlg::OnDeviceEdited);
    connect(m_pRaiseDtr, &QCheckBox::toggled, this, &CPortDlg::OnLinesEdited);
    connect(m_pRaiseRts, &QCheckBox::toggled, this, &CPortDlg::OnLinesEdited);
    connect(m_pWait, &QSpinBox::valueChanged, this, &CPortDlg::OnWaitEdited);
}

void CPortDlg::FillDetectedPorts()
{
    // Each detected port becomes an item whose text is its path and whose data is its description.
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
    m_pSpin->SetRange(CPortMap::kFirstPort, CPortMap::kLastPort);
    // The number is reset to m_nStartPort on every showing; the per-port edit maps are members and
    // are not cleared, so edits made during an earlier showing of the same dialog remain.
    m_pSpin->SetPos(m_nStartPort);
    // The number comes first: typed over at once, or stepped with Up and Down.
    m_pEdit->setFocus(Qt::TabFocusReason);
    m_pEdit->selectAll();
}

bool CPortDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pEdit && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Up || nKey == Qt::Key_Down) {
            // The key moves the control by one and is consumed, so the line edit never handles it;
            // selecting all lets the next typed digit replace the stepped number.
            m_pSpin->SetPos(m_pSpin->GetPos() + (nKey == Qt::Key_Up ? 1 : -1));
            m_pEdit->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void CPortDlg::OnNumberTyped(const QString& strNumber)
{
    // A whole number in range shows its device at once; a half-typed one waits for more.
    if (m_pEdit->hasAcceptableInput())
        m_pSpin->SetPos(strNumber.toInt());
}

void CPortDlg::OnPosChanged(int nPos)
{
    // When the number came from typing, the text already equals nPos and is left alone, so the
    // cursor does not jump. For example, typing "2" after "1" gives "12", which is acceptable, and
    // the text is not rewritten. setText does not emit textEdited, so this cannot loop back into
    // OnNumberTyped.
    if (m_pEdit->text().toInt() != nPos || !m_pEdit->hasAcceptableInput())
        m_pEdit->setText(QString::number(nPos));
    m_pDeviceLabel->setText(tr("ポート %1 で開くデバイス:").arg(nPos));
    // An edit made in this dialog wins over the stored mapping; only ports without one ask a new
    // CPortMap.
    const auto it = m_edits.find(nPos);
    const QString strDevice = it != m_edits.end() ? it->second
                                                  : QString::fromStdString(CPortMap().DeviceFor(nPos));
    const auto itLines = m_lineEdits.find(nPos);
    const ModemLines lines = itLines != m_lineEdits.end() ? itLines->second : CPortMap().LinesFor(nPos);
    // setEditText, setChecked and setValue each emit a change signal whose handler would otherwise
    // record the shown value as a user edit for this port.
    m_bShowingPort = true;
    m_pDevice->setEditText(strDevice);
    m_pRaiseDtr->setChecked(lines.bRaiseDtr);
    m_pRaiseRts->setChecked(lines.bRaiseRts);
    const auto itWait = m_waitEdits.find(nPos);
    m_pWait->setValue(itWait != m_waitEdits.end() ? itWait->second : CPortMap().WaitSecondsFor(nPos));
    m_bShowingPort = false;
    // Called after the flag is cleared; OnDeviceEdited has already shown a note during the fill,
    // and this one shows it for the final text.
    ShowDeviceNote(strDevice);
}

void CPortDlg::OnLinesEdited()
{
    if (m_bShowingPort)
        return;
    ModemLines lines;
    lines.bRaiseDtr = m_pRaiseDtr->isChecked();
    lines.bRaiseRts = m_pRaiseRts->isChecked();
    // Both lines are stored together under the current number, even when only one checkbox
    // changed.
    m_lineEdits[m_pSpin->GetPos()] = lines;
}

void CPortDlg::OnWaitEdited(int nSeconds)
{
    if (!m_bShowingPort)
        m_waitEdits[m_pSpin->GetPos()] = nSeconds;
}

void CPortDlg::OnDeviceEdited(const QString& strDevice)
{
    // The note is refreshed even during a fill; only the recording of an edit is skipped.
    if (!m_bShowingPort)
        m_edits[m_pSpin->GetPos()] = strDevice.trimmed();
    ShowDeviceNote(strDevice.trimmed());
}

void CPortDlg::ShowDeviceNote(const QString& strDevice)
{
    // findText matches the whole text, case-sensitively, against the detected paths.
    const int nFound = m_pDevice->findText(strDevice);
    QString strNote;
    // An empty field means the port's default device, which the note names for the current number.
    if (strDevice.isEmpty())
        strNote = tr("(空欄: 既定の %1)").arg(QString::fromStdString(CPortMap::DefaultDevice(m_pSpin->GetPos())));
    else if (nFound >= 0)
        strNote = m_pDevice->itemData(nFound).toString().isEmpty() ? tr("(検出されたデバイス)")
                                                                   : m_pDevice->itemData(nFound).toString();
    else
        strNote = DescribeUnlisted(strDevice);
    m_pDeviceNote->setText(strNote);
}

QString CPortDlg::DescribeUnlisted(const QString& strDevice) const
{
    // A URL names a device that no search finds: say what kind it is, or what is wrong.
    std::string strError;
    const auto url = ParseDeviceUrl(strDevice.toStdString(), strError);
    // The parse failed; the note shows the reason that ParseDeviceUrl put in strError.
    if (!url)
        return tr("(この URL は使えません: %1)").arg(QString::fromStdString(strError));
    switch (url->eKind) {
    case EDeviceKind::Rfc2217: return tr("(RFC 2217 サーバ %1 のシリアル回線)").arg(QString::fromStdString(url->HostPort()));
    case EDeviceKind::Socket: return tr("(TCP %1 のデバイス。設定は送りません)").arg(QString::fromStdString(url->HostPort()));
    case EDeviceKind::Replay: return tr("(保存したログ %1 の再生)").arg(QString::fromStdString(url->strPath));
    case EDeviceKind::Loop: return tr("(ループバック)");
    case EDeviceKind::Pty: return tr("(新しい疑似端末: スクリプトがデバイスを演じます)");
    case EDeviceKind::Listen: return tr("(%1 で TCP の相手を 1 つ待ちます)").arg(QString::fromStdString(url->HostPort()));
    case EDeviceKind::Usb: {
        // A USB device is looked up again among the ports listed now, so the note names the path
        // it would open at this moment, or the lookup's error.
        const std::optional<std::string> path = FindUsbDevice(*url, ListPorts(), strError);
        return path ? tr("(USB ID で探すデバイス: 今は %1)").arg(QString::fromStdString(*path))
                    : QStringLiteral("(%1)").arg(QString::fromStdString(strError));
    }
    case EDeviceKind::Serial: break;
    }
    // A pty or a link that the search does not list opens all the same.
    if (QFileInfo::exists(QString::fromStdString(url->strPath)))
        return tr("(検索には出ないデバイスです。この名前で開きます)");
    return tr("(このデバイスは見つかっていません)");
}

void CPortDlg::accept()
{
    // A number out of range (or none) is not taken: the field keeps the focus to be mended.
    if (!m_pEdit->hasAcceptableInput()) {
        QApplication::beep();
        m_pEdit->setFocus(Qt::OtherFocusReason);
        m_pEdit->selectAll();
        return;
    }
    // The validator check above ensures the text is a number in range.
    m_nPort = m_pEdit->text().toInt();
    // Only ports touched in this dialog are written, first their devices, then their lines, then
    // their waits.
    CPortMap portMap;
    for (const auto& [nPort, strDevice] : m_edits)
        portMap.SetDevice(nPort, strDevice.toStdString());
    for (const auto& [nPort, lines] : m_lineEdits)
        portMap.SetLines(nPort, lines);
    for (const auto& [nPort, nSeconds] : m_waitEdits)
        portMap.SetWaitSeconds(nPort, nSeconds);
    // Reached only with a valid number, after the edits are written; the early return above leaves
    // the dialog open.
    QDialog::accept();
}

} // namespace pakrun
