#pragma once

#include <serd/serd.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The statements of a Turtle document as LV2 hosts read it, through serd (the framework's
// copy of the library their RDF stack is built on): names expanded to full IRIs, blank
// nodes by their label, each literal with its datatype (a number's says whether it was
// written as an integer, a decimal or a double), in document order.
class TurtleDocument
{
public:
    struct Node
    {
        enum class Kind { Iri, Blank, Literal };

        Kind kind = Kind::Iri;
        std::string value;     // expanded IRI, blank node label or literal text
        std::string datatype;  // a literal's datatype IRI, empty for a plain string
    };

    struct Statement
    {
        std::string subject;   // expanded IRI or blank node label
        std::string predicate;
        Node object;
    };

    // Reads a whole document; on failure returns false with serd's message in error.
    bool parse (const std::string& text, std::string& error)
    {
        statements.clear();
        errorText.clear();

        const std::unique_ptr<SerdEnv, decltype (&serd_env_free)> environment (serd_env_new (nullptr), serd_env_free);
        env = environment.get();
        const std::unique_ptr<SerdReader, decltype (&serd_reader_free)> reader (
            serd_reader_new (SERD_TURTLE, this, nullptr, nullptr, &TurtleDocument::addPrefix,
                             &TurtleDocument::addStatement, nullptr),
            serd_reader_free);
        serd_reader_set_error_sink (reader.get(), &TurtleDocument::keepError, this);

        const auto status = serd_reader_read_string (reader.get(), reinterpret_cast<const uint8_t*> (text.c_str()));
        env = nullptr;
        if (status == SERD_SUCCESS && errorText.empty())
            return true;

        error = errorText.empty() ? std::string ("serd status ") + std::to_string ((int) status) : errorText;
        return false;
    }

    const std::vector<Statement>& getStatements() const noexcept { return statements; }

    // The objects of subject's predicate, in document order.
    std::vector<Node> objectsOf (const std::string& subject, const std::string& predicate) const
    {
        std::vector<Node> objects;
        for (const auto& statement : statements)
            if (statement.subject == subject && statement.predicate == predicate)
                objects.push_back (statement.object);
        return objects;
    }

    // Every subject that has the predicate with this IRI as its object, in document order.
    std::vector<std::string> subjectsWith (const std::string& predicate, const std::string& object) const
    {
        std::vector<std::string> subjects;
        for (const auto& statement : statements)
            if (statement.predicate == predicate && statement.object.kind == Node::Kind::Iri
                && statement.object.value == object)
                subjects.push_back (statement.subject);
        return subjects;
    }

private:
    static SerdStatus addPrefix (void* self, const SerdNode* name, const SerdNode* uri)
    {
        return serd_env_set_prefix (static_cast<TurtleDocument*> (self)->env, name, uri);
    }

    static SerdStatus addStatement (void* self, SerdStatementFlags, const SerdNode*, const SerdNode* subject,
                                    const SerdNode* predicate, const SerdNode* object,
                                    const SerdNode* datatype, const SerdNode*)
    {
        auto& document = *static_cast<TurtleDocument*> (self);
        Node objectNode { kindOf (*object), document.textOf (*object), {} };
        if (datatype != nullptr)
            objectNode.datatype = document.textOf (*datatype);
        document.statements.push_back ({ document.textOf (*subject), document.textOf (*predicate), objectNode });
        return SERD_SUCCESS;
    }

    static SerdStatus keepError (void* self, const SerdError* error)
    {
        char message[512];
        std::va_list arguments;
        va_copy (arguments, *error->args);
        std::vsnprintf (message, sizeof (message), error->fmt, arguments);
        va_end (arguments);
        static_cast<TurtleDocument*> (self)->errorText +=
            "line " + std::to_string (error->line) + ", column " + std::to_string (error->col) + ": " + message + "; ";
        return SERD_SUCCESS;
    }

    static Node::Kind kindOf (const SerdNode& node)
    {
        if (node.type == SERD_LITERAL)
            return Node::Kind::Literal;
        return node.type == SERD_BLANK ? Node::Kind::Blank : Node::Kind::Iri;
    }

    // A prefixed name is expanded; anything else is taken as it stands.
    std::string textOf (const SerdNode& node)
    {
        if (node.type != SERD_CURIE)
            return std::string (reinterpret_cast<const char*> (node.buf), node.n_bytes);

        SerdNode expanded = serd_env_expand_node (env, &node);
        if (expanded.buf == nullptr)
        {
            const std::string name (reinterpret_cast<const char*> (node.buf), node.n_bytes);
            errorText += "undefined prefix in " + name + "; ";
            return name;
        }
        std::string text (reinterpret_cast<const char*> (expanded.buf), expanded.n_bytes);
        serd_node_free (&expanded);
        return text;
    }

    std::vector<Statement> statements;
    std::string errorText;
    SerdEnv* env = nullptr;
};
