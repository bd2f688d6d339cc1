#include "NoThreads.h"

#include <gtest/gtest.h>

CNoThreads::CNoThreads() {
    EXPECT_EQ(pthread_getattr_default_np(&m_Default), 0);
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    EXPECT_EQ(pthread_attr_setstacksize(&huge, std::size_t{1} << 50), 0);
    EXPECT_EQ(pthread_setattr_default_np(&huge), 0);
    pthread_attr_destroy(&huge);
}

CNoThreads::~CNoThreads() {
    pthread_setattr_default_np(&m_Default);
    pthread_attr_destroy(&m_Default);
}
