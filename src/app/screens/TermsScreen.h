#pragma once

#include "platform/DisplayNode.h"

// Stand-in for the page until it lands: an empty page that can be closed.
class TermsScreen : public DisplayNode {
    Q_OBJECT
public:
    TermsScreen() { setName("TermsScreen"); }
};
