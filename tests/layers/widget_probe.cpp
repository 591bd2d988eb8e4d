// Compiled with each layer's settings by the layer tests: the layers below the screens must not find it.
#include <QWidget>

int main()
{
    return 0;
}
