/*
 * Turning either radio flag on clears the other; turning one off leaves the other unchanged.
 */
#include "config/Settings.h"

namespace vitrana {

void Settings::setOpenCart(bool on)
{
    RadioButton1 = on;
    if (on)
        RadioButton2 = false;
}

void Settings::setWordPress(bool on)
{
    RadioButton2 = on;
    if (on)
        RadioButton1 = false;
}

} // namespace vitrana
