/*
 * Answers the run host's calls for a script view: the document's title as CP932 bytes, and run
 * progress passed on to the view.
 */
#include "doc/ViewRunHost.h"

#include "doc/Cp932Codec.h"
#include "doc/PakrunDoc.h"
#include "doc/PakrunView.h"

namespace pakrun {

std::string CViewRunHost::GetTitle() const
{
    return ToCp932(m_view.GetDocument()->GetTitle()).toStdString();
}

void CViewRunHost::OnRunProgress(int nLine, int nReceived)
{
    m_view.OnRunProgress(nLine, nReceived);
}

} // namespace pakrun
