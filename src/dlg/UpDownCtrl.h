#pragma once
// An up-down control: two arrow buttons that step a number within a range, without
// wrapping; the Up and Down keys step it too while the control has the focus.

#include <QWidget>

class QToolButton;

namespace pakrun {

class CUpDownCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CUpDownCtrl(QWidget* pParent = nullptr);

    void SetRange(int nLower, int nUpper);
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    QToolButton* GetUpButton() const { return m_pUp; }
    QToolButton* GetDownButton() const { return m_pDown; }

signals:
    void PosChanged(int nPos);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void Step(int nDelta);

    QToolButton* m_pUp;
    QToolButton* m_pDown;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};

} // namespace pakrun
