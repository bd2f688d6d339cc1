#include "ConnectionTester.h"

#include "ConnectionStrings.h"

CConnectionTester::CConnectionTester()
    : testConnectionString(&::TestConnectionString), testConnection(&::TestConnection) {}
