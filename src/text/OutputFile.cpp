#include "text/OutputFile.h"

#include <cerrno>

namespace pakrun {

bool WriteAll(QFileDevice& file, const char* pData, qint64 nSize, QString& strCause)
{
    errno = 0;
    if (file.write(pData, nSize) == nSize && file.flush())
        return true;
    const int nErrno = errno;
    strCause = nErrno != 0 ? qt_error_string(nErrno) : file.errorString();
    return false;
}

} // namespace pakrun
