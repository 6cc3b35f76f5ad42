-- Digests of the stored bytes, so that a seat keeps its copies of bases and documents and
-- downloads one only when it changed; and every answer a student gave, recorded by the seats
-- through one function, read by the teachers, cleared and brought back with the lesson's results.
-- Applied once, in one transaction, by kvizor-server-setup, which records the version after it.

-- The server computes the digest of the bytes it holds (SHA-256, lower-case hexadecimal), so a
-- seat compares 64 characters instead of downloading the bytes.
ALTER TABLE kvizor.bases
    ADD COLUMN digest text GENERATED ALWAYS AS (encode(sha256(bytes), 'hex')) STORED;
ALTER TABLE kvizor.documents
    ADD COLUMN digest text GENERATED ALWAYS AS (encode(sha256(bytes), 'hex')) STORED;
ALTER TABLE kvizor.document_files
    ADD COLUMN digest text GENERATED ALWAYS AS (encode(sha256(bytes), 'hex')) STORED;

-- One row per question a student was shown and answered or stopped at. `answer_id` is made on
-- the seat when the answer is given, so that an answer sent again (its acknowledgement lost, or
-- sent from the seat's queue) is stored once. The checks are those of a line of the folder's
-- answer log.
CREATE TABLE kvizor.answers (
    id            bigserial PRIMARY KEY,
    answer_id     uuid NOT NULL UNIQUE,
    lesson        text NOT NULL CHECK (lesson <> '' AND lesson = kvizor.upper_cp1251(lesson)),
    student_key   text NOT NULL CHECK (student_key ~ '^(0|([0-9A-F]{2})+)$'),
    question_file text NOT NULL CHECK (question_file <> ''),
    digest        text NOT NULL CHECK (digest ~ '^[0-9a-f]{40}$'),
    level         integer NOT NULL CHECK (level BETWEEN 0 AND 15),
    choice        text NOT NULL CHECK (choice IN ('A', 'B', 'C', 'D', 'S')),
    lifelines     text NOT NULL CHECK (lifelines ~ '^(-|F?A?P?)$' AND lifelines <> ''),
    seconds       integer NOT NULL CHECK (seconds BETWEEN 0 AND 86400),
    recorded_at   timestamptz NOT NULL DEFAULT now(),
    seat          text NOT NULL DEFAULT ''
);
CREATE INDEX answers_lesson ON kvizor.answers (lesson, id);

-- Answers a teacher cleared with the lesson's results, in the same batch.
CREATE TABLE kvizor.cleared_answers (
    id            bigint PRIMARY KEY,
    answer_id     uuid NOT NULL,
    lesson        text NOT NULL,
    student_key   text NOT NULL,
    question_file text NOT NULL,
    digest        text NOT NULL,
    level         integer NOT NULL,
    choice        text NOT NULL,
    lifelines     text NOT NULL,
    seconds       integer NOT NULL,
    recorded_at   timestamptz NOT NULL,
    seat          text NOT NULL,
    batch         bigint NOT NULL,
    cleared_at    timestamptz NOT NULL,
    cleared_by    text NOT NULL
);
CREATE INDEX cleared_answers_lesson ON kvizor.cleared_answers (lesson, batch);

-- The one way a seat records an answer. Returns 'stored', or 'already_recorded' when an answer
-- with this id is stored already (nothing changes then); refuses an unknown lesson and every
-- value the answer log would not read back.
CREATE FUNCTION kvizor.record_answer(p_id uuid, p_lesson text, p_key text, p_file text,
                                     p_digest text, p_level integer, p_choice text,
                                     p_lifelines text, p_seconds integer, p_seat text)
    RETURNS text
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_lesson text := kvizor.upper_cp1251(p_lesson);
    v_rows integer;
BEGIN
    IF p_id IS NULL OR coalesce(p_lesson, '') = '' OR coalesce(p_file, '') = '' THEN
        RAISE EXCEPTION 'ответ без номера, занятия или файла вопросов'
            USING ERRCODE = 'check_violation';
    END IF;
    IF p_key IS NULL OR p_key !~ '^(0|([0-9A-F]{2})+)$' THEN
        RAISE EXCEPTION 'неверный ключ ученика "%"', p_key USING ERRCODE = 'check_violation';
    END IF;
    IF p_digest IS NULL OR p_digest !~ '^[0-9a-f]{40}$' THEN
        RAISE EXCEPTION 'неверный отпечаток вопроса "%"', p_digest
            USING ERRCODE = 'check_violation';
    END IF;
    IF p_level IS NULL OR p_level < 0 OR p_level > 15 THEN
        RAISE EXCEPTION 'уровень % вне 0..15', p_level USING ERRCODE = 'check_violation';
    END IF;
    IF p_choice IS NULL OR p_choice NOT IN ('A', 'B', 'C', 'D', 'S') THEN
        RAISE EXCEPTION 'неверный выбор "%"', p_choice USING ERRCODE = 'check_violation';
    END IF;
    IF p_lifelines IS NULL OR p_lifelines = '' OR p_lifelines !~ '^(-|F?A?P?)$' THEN
        RAISE EXCEPTION 'неверные подсказки "%"', p_lifelines USING ERRCODE = 'check_violation';
    END IF;
    IF p_seconds IS NULL OR p_seconds < 0 OR p_seconds > 86400 THEN
        RAISE EXCEPTION 'время % с вне 0..86400', p_seconds USING ERRCODE = 'check_violation';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kvizor.lessons WHERE code = v_lesson) THEN
        RAISE EXCEPTION 'занятие "%" не зарегистрировано', v_lesson
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    INSERT INTO kvizor.answers (answer_id, lesson, student_key, question_file, digest, level,
                                choice, lifelines, seconds, seat)
        VALUES (p_id, v_lesson, p_key, p_file, p_digest, p_level, p_choice, p_lifelines,
                p_seconds, coalesce(p_seat, ''))
        ON CONFLICT (answer_id) DO NOTHING;
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    RETURN CASE WHEN v_rows = 1 THEN 'stored' ELSE 'already_recorded' END;
END
$$;

-- Moves the lesson's results and answers to the cleared ones as one batch; returns the batch, or
-- NULL when the lesson had neither.
CREATE OR REPLACE FUNCTION kvizor.clear_lesson(p_lesson text) RETURNS bigint
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_lesson text := kvizor.upper_cp1251(p_lesson);
    v_batch bigint := nextval('kvizor.clear_batches');
    v_results integer;
    v_answers integer;
BEGIN
    WITH moved AS (
        DELETE FROM kvizor.results WHERE lesson = v_lesson RETURNING *)
    INSERT INTO kvizor.cleared_results
        SELECT id, lesson, key, name, count, grade, recorded_at, seat, v_batch, now(), session_user
        FROM moved;
    GET DIAGNOSTICS v_results = ROW_COUNT;
    WITH moved AS (
        DELETE FROM kvizor.answers WHERE lesson = v_lesson RETURNING *)
    INSERT INTO kvizor.cleared_answers
        SELECT id, answer_id, lesson, student_key, question_file, digest, level, choice,
               lifelines, seconds, recorded_at, seat, v_batch, now(), session_user
        FROM moved;
    GET DIAGNOSTICS v_answers = ROW_COUNT;
    RETURN CASE WHEN v_results + v_answers > 0 THEN v_batch END;
END
$$;

-- Brings the lesson's last cleared batch back, its answers with its results. A name that has
-- played again since keeps its new result and its cleared one stays cleared; every answer comes
-- back. Returns how many results came back.
CREATE OR REPLACE FUNCTION kvizor.bring_back(p_lesson text) RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_lesson text := kvizor.upper_cp1251(p_lesson);
    v_batch bigint;
    v_rows integer;
BEGIN
    SELECT max(batch) INTO v_batch FROM (
        SELECT batch FROM kvizor.cleared_results WHERE lesson = v_lesson
        UNION ALL
        SELECT batch FROM kvizor.cleared_answers WHERE lesson = v_lesson) cleared;
    IF v_batch IS NULL THEN
        RETURN 0;
    END IF;
    WITH back AS (
        INSERT INTO kvizor.answers (id, answer_id, lesson, student_key, question_file, digest,
                                    level, choice, lifelines, seconds, recorded_at, seat)
            SELECT id, answer_id, lesson, student_key, question_file, digest, level, choice,
                   lifelines, seconds, recorded_at, seat
            FROM kvizor.cleared_answers WHERE lesson = v_lesson AND batch = v_batch
            ORDER BY id
            ON CONFLICT DO NOTHING
            RETURNING id)
    DELETE FROM kvizor.cleared_answers WHERE id IN (SELECT id FROM back);
    WITH back AS (
        INSERT INTO kvizor.results (id, lesson, key, name, count, grade, recorded_at, seat)
            SELECT id, lesson, key, name, count, grade, recorded_at, seat
            FROM kvizor.cleared_results WHERE lesson = v_lesson AND batch = v_batch
            ORDER BY id
            ON CONFLICT (lesson, key) DO NOTHING
            RETURNING id)
    DELETE FROM kvizor.cleared_results WHERE id IN (SELECT id FROM back);
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    RETURN v_rows;
END
$$;

REVOKE ALL ON FUNCTION kvizor.record_answer(uuid, text, text, text, text, integer, text, text,
                                            integer, text) FROM PUBLIC;
REVOKE ALL ON kvizor.answers, kvizor.cleared_answers FROM PUBLIC;
REVOKE ALL ON SEQUENCE kvizor.answers_id_seq FROM PUBLIC;

-- The seats record answers only through the function; they cannot read, change or delete any.
GRANT EXECUTE ON FUNCTION kvizor.record_answer(uuid, text, text, text, text, integer, text, text,
                                               integer, text) TO kvizor_seat, kvizor_teacher;
GRANT SELECT ON kvizor.answers, kvizor.cleared_answers TO kvizor_teacher;
