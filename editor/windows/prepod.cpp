#include "prepod.h"

TFPedro::TFPedro(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FPedro"));
    setWindowTitle(QStringLiteral("Kvizor"));
    resize(649, 486);
}
