#include "app/KvApplication.h"

using namespace orvia::config_toolkit;

int main(int argc, char **argv)
{
    KvApplication application(argc, argv);
    return 0;
}
