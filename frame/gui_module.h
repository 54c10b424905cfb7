// The GUI-side object of every deliverable: nothing beyond the kit's base.
#ifndef FRAME_GUI_MODULE_H
#define FRAME_GUI_MODULE_H

#include "kit/SEGUI_base.h"

class GuiModule : public SEGUI_base {
public:
    using SEGUI_base::SEGUI_base;
};

#endif
