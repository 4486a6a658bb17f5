/*
 * Builds the find dialog or, with bReplace, the replace dialog, and gathers its fields into a
 * FindOptions that the listener reads through Options when one of the three button signals fires;
 * the search itself is done elsewhere. SetOptions and Options move the same five values in and
 * out, and the replace dialog, having no direction buttons, always reports bDown as true. One
 * label under the fields holds the result of the last search or Replace All and is cleared
 * whenever the text to find changes. The buttons gathered in m_needText are enabled only while
 * that text is non-empty.
 */
#include "dlg/FindReplaceDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace pakrun {

FindOptions& LastFind()
{
    // A function-local static: it is made on the first call, and every caller gets a reference to
    // the same object, so a change made through one window is seen by all the others.
    static FindOptions s_lastFind;
    return s_lastFind;
}

CFindReplaceDlg::CFindReplaceDlg(bool bReplace, const FindOptions& options, QWidget* pParent)
    : QDialog(pParent), m_bReplace(bReplace), m_pFind(new QLineEdit(this)),
      m_pWholeWord(new QCheckBox(tr("単語単位で探す(&W)"), this)),
      m_pMatchCase(new QCheckBox(tr("大文字と小文字を区別する(&C)"), this)),
      m_pNotFound(new QLabel(this))
{
    setWindowTitle(bReplace ? tr("置換") : tr("検索"));
    auto* pFields = new QFormLayout;
    pFields->addRow(tr("検索する文字列(&N):"), m_pFind);
    if (bReplace) {
        m_pReplace = new QLineEdit(this);
        pFields->addRow(tr("置換後の文字列(&P):"), m_pReplace);
    }
    auto* pOptions = new QVBoxLayout;
    pOptions->addWidget(m_pWholeWord);
    pOptions->addWidget(m_pMatchCase);
    auto* pLower = new QHBoxLayout;
    pLower->addLayout(pOptions);
    if (!bReplace) {
        // Direction, as the find dialog offers it; replace always goes down.
        auto* pDirection = new QGroupBox(tr("方向"), this);
        m_pUp = new QRadioButton(tr("上へ(&U)"), pDirection);
        m_pDown = new QRadioButton(tr("下へ(&D)"), pDirection);
        auto* pDirLayout = new QHBoxLayout(pDirection);
        pDirLayout->addWidget(m_pUp);
        pDirLayout->addWidget(m_pDown);
        pLower->addWidget(pDirection);
    }
    auto* pLeft = new QVBoxLayout;
    pLeft->addLayout(pFields);
    pLeft->addLayout(pLower);
    pLeft->addWidget(m_pNotFound);

    auto* pButtons = new QVBoxLayout;
    auto* pFindNext = new QPushButton(tr("次を検索(&F)"), this);
    // As the default button, Find next is pressed by Enter in either text field.
    pFindNext->setDefault(true);
    pButtons->addWidget(pFindNext);
    connect(pFindNext, &QPushButton::clicked, this, &CFindReplaceDlg::FindNextClicked);
    // Find next and, in the replace dialog, both replace buttons go into m_needText, so
    // UpdateButtons enables or disables them together.
    m_needText.append(pFindNext);
    if (bReplace) {
        auto* pReplaceOne = new QPushButton(tr("置換して次に(&R)"), this);
        auto* pReplaceAll = new QPushButton(tr("すべて置換(&A)"), this);
        pButtons->addWidget(pReplaceOne);
        pButtons->addWidget(pReplaceAll);
        connect(pReplaceOne, &QPushButton::clicked, this, &CFindReplaceDlg::ReplaceClicked);
        connect(pReplaceAll, &QPushButton::clicked, this, &CFindReplaceDlg::ReplaceAllClicked);
        m_needText.append(pReplaceOne);
        m_needText.append(pReplaceAll);
    }
    auto* pCancel = new QPushButton(tr("キャンセル"), this);
    pButtons->addWidget(pCancel);
    pButtons->addStretch();
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* pMain = new QHBoxLayout(this);
    pMain->addLayout(pLeft);
    pMain->addLayout(pButtons);

    // textChanged also fires on setText, so both typing and SetOptions clear a result line that no
    // longer matches the text.
    connect(m_pFind, &QLineEdit::textChanged, this, [this] { UpdateButtons(); ShowNotFound(false); });
    // Called after the buttons are in m_needText, so the UpdateButtons at its end reaches all of
    // them.
    SetOptions(options);

    // Tab visits every field in reading order: the texts, the options, then the buttons.
    QList<QWidget*> order{m_pFind, m_pReplace, m_pWholeWord, m_pMatchCase, m_pUp, m_pDown};
    order += m_needText;
    order.append(pCancel);
    // The find dialog has no m_pReplace and the replace dialog has no m_pUp or m_pDown; dropping
    // those nulls leaves only the widgets that exist to be chained.
    order.removeAll(nullptr);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

FindOptions CFindReplaceDlg::Options() const
{
    FindOptions options;
    options.strFind = m_pFind->text();
    options.strReplace = m_pReplace ? m_pReplace->text() : QString();
    options.bMatchCase = m_pMatchCase->isChecked();
    options.bWholeWord = m_pWholeWord->isChecked();
    // A null m_pDown means this is the replace dialog, which always searches downward.
    options.bDown = m_pDown == nullptr || m_pDown->isChecked();
    return options;
}

void CFindReplaceDlg::SetOptions(const FindOptions& options)
{
    m_pFind->setText(options.strFind);
    // Selected so that typing at once replaces the text that was last searched for.
    m_pFind->selectAll();
    if (m_pReplace)
        m_pReplace->setText(options.strReplace);
    m_pMatchCase->setChecked(options.bMatchCase);
    m_pWholeWord->setChecked(options.bWholeWord);
    if (m_pDown) {
        m_pDown->setChecked(options.bDown);
        m_pUp->setChecked(!options.bDown);
    }
    UpdateButtons();
}

void CFindReplaceDlg::ShowNotFound(bool bNotFound)
{
    m_pNotFound->setText(bNotFound ? tr("「%1」が見つかりません。").arg(m_pFind->text()) : QString());
}

void CFindReplaceDlg::ShowReplaced(int nCount)
{
    // Uses the same label as the not-found note, so the next edit of the text to find clears it.
    m_pNotFound->setText(tr("%1 か所を置換しました。").arg(nCount));
}

QString CFindReplaceDlg::GetResultText() const
{
    return m_pNotFound->text();
}

void CFindReplaceDlg::UpdateButtons()
{
    for (QWidget* pButton : m_needText)
        pButton->setEnabled(!m_pFind->text().isEmpty());
}

} // namespace pakrun
