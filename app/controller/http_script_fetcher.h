#pragma once

#include "controller/script_evaluator.h"

class HttpClient;

// Lets override scripts use one of the application's HTTP clients. Answers outside 2xx reach the
// script as responses with their status, as a browser's fetch gives them; only failures without
// an answer reject. The request's size and time limits hold; `receiveTimeout` bounds the silence
// while waiting for the answer.
ScriptFetcher httpClientScriptFetcher(HttpClient &client,
                                      std::chrono::milliseconds receiveTimeout = std::chrono::seconds(30));
