/* The camera library's own translation unit; every export comes from the api archive linked whole.
 * It is compiled as C and includes the public header, so every build checks that the header is
 * valid C. */
#include "tavro/tavro518qx.h"
