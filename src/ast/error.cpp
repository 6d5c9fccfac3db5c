#include "ast/error.h"
