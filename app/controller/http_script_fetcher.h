#pragma once

#include "controller/script_evaluator.h"

class HttpClient;

// Lets override scripts use one of the application's HTTP clients. Answers outside 2xx reach the
// script as responses with their status, as a browser's fetch gives them; only failures without
// an answer reject.
ScriptFetcher httpClientScriptFetcher(HttpClient &client);
