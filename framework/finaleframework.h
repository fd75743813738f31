// The class framework over the host's records: every class it declares.
#pragma once

#include "framework/data/base.h"
#include "framework/data/basedata.h"
#include "framework/data/families.h"
