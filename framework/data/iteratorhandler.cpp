/*
 * Gives the neutral answers a handler starts from: walks run to their end, searches match nothing
 * and any two elements rank as equal, so a derived handler overrides just what it needs.
 */
#include "framework/data/iteratorhandler.h"

bool FCIteratorHandler::Iterate(__FCBase* /*element*/) { return true; }

bool FCIteratorHandler::IterateIndex(__FCBase* /*element*/, int /*index*/) { return true; }

bool FCIteratorHandler::Match(__FCBase* /*element*/) { return false; }

int32_t FCIteratorHandler::Compare(__FCBase* /*a*/, __FCBase* /*b*/) { return 0; }

bool FCIteratorHandler::PreProcess() { return true; }

bool FCIteratorHandler::PreProcessIfExist() { return true; }

void FCIteratorHandler::PostProcess() {}

void FCIteratorHandler::PostProcessIfExist() {}
