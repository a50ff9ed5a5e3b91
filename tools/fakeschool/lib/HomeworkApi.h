#pragma once

namespace fake {

class RestServer;

// The student's answers to homework under "/learn/api/v1/back/": saving an answer
// ("userAnswer/insert"), saving a comprehensive answer again ("userAnswer/update") and the
// work's status ("userWork/updateStatus"). Every change lands in the homework record, so the
// next "work/clientDetail" returns it. Ids and numbers in these bodies must be JSON numbers.
class HomeworkApi {
public:
    static void install(RestServer &server);
};

} // namespace fake
