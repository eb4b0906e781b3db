#pragma once

#include <string>

class Database;

// The messages of the contact form, kept in the database; no mail leaves the machine.
class MailStore {
public:
    struct Message {
        std::string name;
        std::string phone;
        std::string country;
        std::string email;
        std::string subject;
        std::string mssg;
    };

    explicit MailStore(Database& db) : db_(db) {}

    bool createTables();
    bool store(const Message& message);

private:
    Database& db_;
};
