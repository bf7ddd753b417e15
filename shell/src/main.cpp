/*
 * Hands the process over to `run`; `main` then returns 0.
 */
#include "app/run.hpp"

int main() { rivo::app::run(); }
