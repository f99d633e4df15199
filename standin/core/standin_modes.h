#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// Failure modes for tests, read from VANTOR_STANDIN_MODE: one directive per line.
//   exit-before-connect=<code>[:<stderr text>]  write the text on stderr and exit before connecting
//   never-connect                               stay alive without ever connecting
//   late=<method>[:<ms>]                        answer <method> after <ms> milliseconds, or (without
//                                               ms) just before the answer to the next request
//   code1=<method>                              answer <method> with "code": 1
//   wrong-kind=<method>                         answer <method> with data of the wrong JSON kind
//   refuse-setup=<text>                         answer every setupConfig with <text>
//   close-on=<method>                           close the control socket instead of answering
//   junk-before=<method>                        write malformed lines before answering <method>
//   event=<json>                                send {"type":..,"data":..} as an event on connecting
//   connect-twice                               open a second control connection after the first
//   answer=<method>:<json>                      answer <method> with this "data" (code 0)
//   echo-line=<method>                          answer <method> with the raw request line as text
//   ignore-term                                 a hung core: ignore SIGTERM and the end of the
//                                               control socket; only a kill ends the process
//   delay-timeout=<proxy>                       a latency test of <proxy> gets no answer until its
//                                               time-out, then -1 (a node that is down)
//   delay-value=<proxy>:<ms>                    a latency test of <proxy> answers <ms> at once
//   listen-at-start=<port>                      with never-connect: hold the mixed listener on
//                                               127.0.0.1:<port> (a core left behind by a dead run)
//   keep-config=<file>                          copy every kernel configuration a setup hands over
//                                               to <file> (the app deletes its own copy at once)
//   control-log=<file>                          append every control request (its method and its
//                                               data, one line each) to <file>: what reached the core
//   stderr-bytes=<n>                            write <n> bytes on stderr, without a line end,
//                                               before anything else (with exit-before-connect:
//                                               before its text)
//   endless-line=<n>                            once connected, send <n> bytes without a line end
//                                               on the control channel, then keep still
//   log-requests=<file>                         append the method of every control request to
//                                               <file>, one a line, as it arrives
//   slow-answer=<method>:<ms>                   send each answer of 64 KiB or more to <method> in
//                                               twenty pieces spread over <ms> (a slow core sending
//                                               megabytes), one such answer after the other
struct StandinModes
{
    std::optional<int> exitBeforeConnectCode;
    std::string exitBeforeConnectText;
    bool neverConnect = false;
    bool connectTwice = false;
    std::map<std::string, int> late; // method -> ms, -1 = until the next request
    std::vector<std::string> code1;
    std::vector<std::string> wrongKind;
    std::optional<std::string> refuseSetup;
    std::vector<std::string> closeOn;
    std::vector<std::string> junkBefore;
    std::vector<std::string> events;
    std::vector<std::string> echoLine;
    std::map<std::string, std::string> answers; // method -> JSON text of the data
    bool ignoreTerm = false;
    std::vector<std::string> delayTimeout;
    std::map<std::string, int> delayValue;
    int listenAtStart = 0;
    std::string keepConfig;
    std::string controlLog;
    long long stderrBytes = 0;
    long long endlessLine = 0;
    std::string logRequests;
    std::map<std::string, int> slowAnswers; // method -> ms

    static StandinModes fromEnvironment();
    static StandinModes parse(const std::string &text);

    static bool has(const std::vector<std::string> &list, const std::string &method);
};
