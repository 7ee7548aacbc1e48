#include "catalogue/MainCore.h"
#include "platform/Services.h"

// Without a window there is no background list to show the picture in; the
// temporary files and imgHid are still prepared as the window would have them.
void MainCore::LoadBGPic(const QString &DataName, bool optpic)
{
    looks::loadBackground(DataName, optpic, TF, PWAD, services::settings(), imgHid);
}
