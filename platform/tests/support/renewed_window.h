#pragma once
// A window that gets a new native window while shown, as one that starts
// showing a browser does.

#include <QWidget>

namespace platform::test_support {

class RenewedWindow : public QWidget {
public:
    void Renew() {
        destroy();
        create();
        show();
    }
};

}  // namespace platform::test_support
