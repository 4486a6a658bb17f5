/*
 * Keeps a position within a range, moved by two auto-repeating arrow buttons or the Up and Down
 * keys. Every step goes through Step, which clamps and calls SetPos only on a change; SetPos
 * clamps again and emits PosChanged.
 */
#include "dlg/UpDownCtrl.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pakrun {

CUpDownCtrl::CUpDownCtrl(QWidget* pParent)
    : QWidget(pParent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    setFocusPolicy(Qt::TabFocus);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    for (QToolButton* pButton : {m_pUp, m_pDown}) {
        // The buttons take no focus, so the focus and the arrow keys stay with the control.
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setAutoRepeat(true);
        pButton->setFixedSize(18, 12);
        pLayout->addWidget(pButton);
    }
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    connect(m_pUp, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDownCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
}

void CUpDownCtrl::SetPos(int nPos)
{
    m_nPos = std::clamp(nPos, m_nLower, m_nUpper);
    emit PosChanged(m_nPos);
}

void CUpDownCtrl::Step(int nDelta)
{
    const int nPos = std::clamp(m_nPos + nDelta, m_nLower, m_nUpper);
    // At a bound nothing is emitted: at 100 in 0–100, Step(1) clamps back to 100.
    if (nPos != m_nPos)
        SetPos(nPos);
}

void CUpDownCtrl::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->key() == Qt::Key_Up)
        Step(1);
    else if (pEvent->key() == Qt::Key_Down)
        Step(-1);
    else
        QWidget::keyPressEvent(pEvent);
}

} // namespace pakrun
