-- The server plays the game: each base's questions as rows, lessons opened and closed by the
-- server's clock, and one game per name and lesson, drawn, shuffled, judged and recorded here.
-- The seats' login no longer records results or answers itself and reads nothing that holds a
-- right answer (no base, no question row, no game): it calls the game functions below, which
-- give a question only when it is asked and its right answer only once it is answered.
-- Applied once, in one transaction, by kvizor-server-setup, which records the version after it.

-- A base's questions, one row a record of levels 0..15 in file order, as the game reads the file:
-- the fields of the record split at "|" (a record short of fields repeats its last one).
-- Written by the teacher's program in the same transaction as the base's bytes.
CREATE TABLE kvizor.questions (
    base         text NOT NULL REFERENCES kvizor.bases (name) ON DELETE CASCADE,
    level        integer NOT NULL CHECK (level BETWEEN 0 AND 15),
    position     integer NOT NULL CHECK (position >= 0),
    question     text NOT NULL,
    right_answer text NOT NULL,
    wrong1       text NOT NULL,
    wrong2       text NOT NULL,
    wrong3       text NOT NULL,
    explanation  text NOT NULL DEFAULT '',
    -- the question's identity in the answers (the digest of its text and right answer)
    digest       text NOT NULL CHECK (digest ~ '^[0-9a-f]{40}$'),
    PRIMARY KEY (base, level, position)
);

-- When a lesson closes by itself, by the server's clock: NULL open with no end (every lesson
-- for which nothing was set), a time in the past closed.
ALTER TABLE kvizor.lessons ADD COLUMN closes_at timestamptz;

-- Where each base's next question of a level is taken from: the record's place in its level.
CREATE TABLE kvizor.cursors (
    base  text NOT NULL,
    level integer NOT NULL,
    next  integer NOT NULL,
    PRIMARY KEY (base, level)
);

-- One game per lesson and name (the upper-cased name). Its id is drawn at random, so that one
-- seat cannot name another's game. The question on screen is kept whole, with the order its
-- answers are shown in, so that the game is taken up again exactly where it was.
CREATE TABLE kvizor.games (
    id             uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    lesson         text NOT NULL,
    key            text NOT NULL,
    name           text NOT NULL,
    student_key    text NOT NULL CHECK (student_key ~ '^(0|([0-9A-F]{2})+)$'),
    seat_host      text NOT NULL DEFAULT '',
    seat_address   inet,
    base           text NOT NULL,
    started_at     timestamptz NOT NULL DEFAULT now(),
    last_answer_at timestamptz,
    -- the question asked now, 1..15; 16 after the fifteenth right answer
    level          integer NOT NULL DEFAULT 1 CHECK (level BETWEEN 1 AND 16),
    -- lifelines spent in the game: 1 fifty-fifty, 2 the audience, 4 the friend
    lifelines      integer NOT NULL DEFAULT 0 CHECK (lifelines BETWEEN 0 AND 7),
    -- the question on screen
    q_text         text,
    q_answers      text[],   -- the four answer texts in the order of buttons 1..4
    q_order        integer[], -- each button's answer by its place in the record (1 the right one)
    q_right        integer CHECK (q_right BETWEEN 1 AND 4),
    q_explanation  text,
    q_digest       text,
    q_file         text,     -- the base's file name, as the answers name it
    asked_at       timestamptz,
    q_hidden       integer[], -- the buttons fifty-fifty emptied
    q_votes        integer[], -- the audience's votes for buttons 1..4
    q_friend       text,      -- what the friend named, and on which button
    q_friend_button integer,
    q_lifelines    integer NOT NULL DEFAULT 0,
    -- the last call that moved the game, answered the same when it is sent again
    last_call      text CHECK (last_call IN ('answer', 'stop')),
    last_number    integer,
    last_button    integer,
    last_right     integer,
    -- the end: W a wrong answer, R the fifteenth right one, S a stop, C the lesson closed
    finished       boolean NOT NULL DEFAULT false,
    ended_by       text CHECK (ended_by IN ('W', 'R', 'S', 'C')),
    count          integer CHECK (count BETWEEN 0 AND 15),
    grade          text,
    recorded       text,      -- 'stored', or 'already_played' when a result was there first
    UNIQUE (lesson, key)
);
CREATE INDEX games_unfinished ON kvizor.games (lesson) WHERE NOT finished;

-- The register key of a name, as the data folder's register and answer log make it: the CP1251
-- bytes of the upper-cased name in upper-case hexadecimal ("0" for an empty name); a character
-- outside CP1251 is a "?" for each of its UTF-16 units.
CREATE FUNCTION kvizor.register_key(p_name text) RETURNS text
    LANGUAGE plpgsql IMMUTABLE STRICT
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_upper text := kvizor.upper_cp1251(p_name);
    v_bytes bytea := ''::bytea;
    v_char text;
BEGIN
    IF v_upper = '' THEN
        RETURN '0';
    END IF;
    BEGIN
        v_bytes := convert_to(v_upper, 'WIN1251');
    EXCEPTION WHEN untranslatable_character OR character_not_in_repertoire THEN
        v_bytes := ''::bytea;
        FOREACH v_char IN ARRAY regexp_split_to_array(v_upper, '') LOOP
            BEGIN
                v_bytes := v_bytes || convert_to(v_char, 'WIN1251');
            EXCEPTION WHEN untranslatable_character OR character_not_in_repertoire THEN
                v_bytes := v_bytes || CASE WHEN ascii(v_char) > 65535 THEN '\x3f3f'::bytea
                                           ELSE '\x3f'::bytea END;
            END;
        END LOOP;
    END;
    RETURN upper(encode(v_bytes, 'hex'));
END
$$;

-- A whole number drawn from lo..hi.
CREATE FUNCTION kvizor.draw_int(lo integer, hi integer) RETURNS integer
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog
AS $$ SELECT lo + floor(random() * (hi - lo + 1))::integer $$;

-- The lifelines' letters as the answers keep them: "-" for none, else F, A, P in this order.
CREATE FUNCTION kvizor.lifeline_letters(p_flags integer) RETURNS text
    LANGUAGE sql IMMUTABLE
    SET search_path = pg_catalog
AS $$
    SELECT coalesce(nullif(CASE WHEN p_flags & 1 <> 0 THEN 'F' ELSE '' END
                           || CASE WHEN p_flags & 2 <> 0 THEN 'A' ELSE '' END
                           || CASE WHEN p_flags & 4 <> 0 THEN 'P' ELSE '' END, ''), '-')
$$;

-- Whether the lesson may be played now.
CREATE FUNCTION kvizor.lesson_is_open(p_closes_at timestamptz) RETURNS boolean
    LANGUAGE sql STABLE
    SET search_path = pg_catalog
AS $$ SELECT p_closes_at IS NULL OR p_closes_at > now() $$;

-- Asks the game's question of `level` from its base: the record under the base's cursor for the
-- level (a level without a cursor starts at a random place among its first 25 records; a cursor
-- outside the level's records starts at its first), its answers in a random order.
CREATE FUNCTION kvizor.ask_question(g kvizor.games, p_level integer) RETURNS kvizor.games
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_at integer;
    q kvizor.questions;
    v_file_answers text[];
BEGIN
    -- Positions are 0..n-1 in each level: a cursor outside them finds no record.
    INSERT INTO kvizor.cursors (base, level, next) VALUES (g.base, p_level, kvizor.draw_int(0, 24))
        ON CONFLICT (base, level) DO NOTHING;
    SELECT next INTO v_at FROM kvizor.cursors WHERE base = g.base AND level = p_level FOR UPDATE;
    SELECT * INTO q FROM kvizor.questions
        WHERE base = g.base AND level = p_level AND position = v_at;
    IF NOT FOUND THEN
        v_at := 0;
        SELECT * INTO q FROM kvizor.questions
            WHERE base = g.base AND level = p_level AND position = 0;
        IF NOT FOUND THEN
            RAISE EXCEPTION 'Вопросник не содержит вопросов уровней: %!', p_level
                USING ERRCODE = 'KV002';
        END IF;
    END IF;
    UPDATE kvizor.cursors SET next = v_at + 1 WHERE base = g.base AND level = p_level;
    v_file_answers := ARRAY[q.right_answer, q.wrong1, q.wrong2, q.wrong3];
    g.level := p_level;
    g.q_order := (SELECT array_agg(p ORDER BY random()) FROM generate_series(1, 4) p);
    g.q_answers := ARRAY[v_file_answers[g.q_order[1]], v_file_answers[g.q_order[2]],
                         v_file_answers[g.q_order[3]], v_file_answers[g.q_order[4]]];
    g.q_right := array_position(g.q_order, 1);
    g.q_text := q.question;
    g.q_explanation := q.explanation;
    g.q_digest := q.digest;
    g.q_file := regexp_replace(g.base, '^.*/', '');
    g.asked_at := now();
    g.q_hidden := NULL;
    g.q_votes := NULL;
    g.q_friend := NULL;
    g.q_friend_button := NULL;
    g.q_lifelines := 0;
    RETURN g;
END
$$;

-- Records the answer to the game's question on screen: `p_choice` is the answer's place in the
-- record ('A' the right one, 'B'..'D' the wrong ones) or 'S' for a stop at it.
CREATE FUNCTION kvizor.record_game_answer(g kvizor.games, p_choice text) RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
    INSERT INTO kvizor.answers (answer_id, lesson, student_key, question_file, digest, level,
                                choice, lifelines, seconds, seat)
        VALUES (gen_random_uuid(), g.lesson, g.student_key, g.q_file, g.q_digest,
                least(g.level, 15), p_choice, kvizor.lifeline_letters(g.q_lifelines),
                least(86400, greatest(0, floor(extract(epoch FROM now() - g.asked_at))))::integer,
                g.seat_host)
$$;

-- Ends the game with `p_count` right answers: its result is recorded (the first result of the
-- name stands when there is one already).
CREATE FUNCTION kvizor.end_game(g kvizor.games, p_ended text, p_count integer) RETURNS kvizor.games
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_rows integer;
BEGIN
    INSERT INTO kvizor.results (lesson, key, name, count, grade, seat)
        VALUES (g.lesson, g.key, g.name, p_count, kvizor.grade_of(p_count), g.seat_host)
        ON CONFLICT (lesson, key) DO NOTHING;
    GET DIAGNOSTICS v_rows = ROW_COUNT;
    g.finished := true;
    g.ended_by := p_ended;
    g.count := p_count;
    g.grade := kvizor.grade_of(p_count);
    g.recorded := CASE WHEN v_rows = 1 THEN 'stored' ELSE 'already_played' END;
    RETURN g;
END
$$;

-- Ends the game at its question as a stop does: an 'S' answer at it and the grade of the level
-- reached.
CREATE FUNCTION kvizor.stop_at_question(g kvizor.games, p_ended text) RETURNS kvizor.games
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM kvizor.record_game_answer(g, 'S');
    RETURN kvizor.end_game(g, p_ended, g.level - 1);
END
$$;

-- Writes the game's row as `g` holds it.
CREATE FUNCTION kvizor.save_game(g kvizor.games) RETURNS void
    LANGUAGE sql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
    UPDATE kvizor.games SET
        seat_host = g.seat_host, seat_address = g.seat_address, last_answer_at = g.last_answer_at,
        level = g.level, lifelines = g.lifelines, q_text = g.q_text, q_answers = g.q_answers,
        q_order = g.q_order, q_right = g.q_right, q_explanation = g.q_explanation,
        q_digest = g.q_digest, q_file = g.q_file, asked_at = g.asked_at, q_hidden = g.q_hidden,
        q_votes = g.q_votes, q_friend = g.q_friend, q_friend_button = g.q_friend_button,
        q_lifelines = g.q_lifelines, last_call = g.last_call, last_number = g.last_number,
        last_button = g.last_button, last_right = g.last_right, finished = g.finished,
        ended_by = g.ended_by, count = g.count, grade = g.grade, recorded = g.recorded
    WHERE id = g.id
$$;

-- Ends the unfinished games of a lesson whose time is over, as if stopped. Returns how many.
CREATE FUNCTION kvizor.settle_lesson(p_lesson text) RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_lesson text := kvizor.upper_cp1251(p_lesson);
    g kvizor.games;
    v_ended integer := 0;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM kvizor.lessons
                   WHERE code = v_lesson AND NOT kvizor.lesson_is_open(closes_at)) THEN
        RETURN 0;
    END IF;
    FOR g IN SELECT * FROM kvizor.games WHERE lesson = v_lesson AND NOT finished
             ORDER BY started_at FOR UPDATE LOOP
        PERFORM kvizor.save_game(kvizor.stop_at_question(g, 'C'));
        v_ended := v_ended + 1;
    END LOOP;
    RETURN v_ended;
END
$$;

-- The game a call names, locked for the call. A game whose lesson's time is over is ended first,
-- as if stopped. Refuses an unknown id.
CREATE FUNCTION kvizor.game_for_call(p_game uuid) RETURNS kvizor.games
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    g kvizor.games;
BEGIN
    SELECT * INTO g FROM kvizor.games WHERE id = p_game FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Игра не найдена на сервере' USING ERRCODE = 'KV010';
    END IF;
    IF NOT g.finished AND NOT kvizor.lesson_is_open(
            (SELECT closes_at FROM kvizor.lessons WHERE code = g.lesson)) THEN
        g := kvizor.stop_at_question(g, 'C');
        PERFORM kvizor.save_game(g);
    END IF;
    RETURN g;
END
$$;

CREATE FUNCTION kvizor.question_json(g kvizor.games) RETURNS jsonb
    LANGUAGE sql IMMUTABLE
    SET search_path = pg_catalog
AS $$
    SELECT jsonb_build_object('number', g.level, 'question', g.q_text,
                              'answers', to_jsonb(g.q_answers), 'explanation', g.q_explanation)
$$;

CREATE FUNCTION kvizor.end_json(g kvizor.games) RETURNS jsonb
    LANGUAGE sql IMMUTABLE
    SET search_path = pg_catalog
AS $$
    SELECT jsonb_build_object('count', g.count, 'grade', g.grade, 'recorded', g.recorded)
$$;

-- A call about question `p_number` of a game that is over. A game the lesson's close ended at
-- this question answers with its end; any other is refused.
CREATE FUNCTION kvizor.check_current(g kvizor.games, p_number integer) RETURNS jsonb
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF g.finished THEN
        IF g.ended_by = 'C' AND p_number = g.level THEN
            RETURN jsonb_build_object('closed', true, 'end', kvizor.end_json(g));
        END IF;
        RAISE EXCEPTION 'Игра уже окончена: ответ на вопрос % не принят', p_number
            USING ERRCODE = 'KV011';
    END IF;
    IF p_number IS DISTINCT FROM g.level THEN
        RAISE EXCEPTION 'Сейчас задан вопрос %, а не %: ответ не принят', g.level, p_number
            USING ERRCODE = 'KV012';
    END IF;
    RETURN NULL;
END
$$;

-- Why the lesson cannot be played now, or NULL when it can: the text the game shows.
CREATE FUNCTION kvizor.lesson_problem(p_lesson text) RETURNS text
    LANGUAGE plpgsql STABLE
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    l kvizor.lessons;
    v_empty text;
BEGIN
    SELECT * INTO l FROM kvizor.lessons WHERE code = kvizor.upper_cp1251(p_lesson);
    IF NOT FOUND OR l.question_file = ''
       OR NOT EXISTS (SELECT 1 FROM kvizor.bases WHERE name = l.question_file) THEN
        RETURN 'Код занятия не содержит вопросов!';
    END IF;
    IF NOT kvizor.lesson_is_open(l.closes_at) THEN
        RETURN 'Занятие ' || l.code || ' закрыто: учитель откроет его для игры';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM kvizor.questions WHERE base = l.question_file) THEN
        RETURN 'Вопросник ' || l.question_file || ' ещё не разобран сервером на вопросы: '
            || 'учителю нужно сохранить его заново или запустить kvizor-move --questions';
    END IF;
    SELECT string_agg(lv::text, ', ' ORDER BY lv) INTO v_empty
        FROM generate_series(1, 15) lv
        WHERE NOT EXISTS (SELECT 1 FROM kvizor.questions
                          WHERE base = l.question_file AND level = lv);
    IF v_empty IS NOT NULL THEN
        RETURN 'Вопросник не содержит вопросов уровней: ' || v_empty || '!';
    END IF;
    RETURN NULL;
END
$$;

-- --- The seats' game functions. Each returns JSON; a refusal is an error whose SQLSTATE begins
-- with "KV" and whose message is the text the game shows.

-- Whether the lesson can be played: NULL, or the reason it cannot.
CREATE FUNCTION kvizor.check_lesson(p_lesson text) RETURNS text
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$ SELECT kvizor.lesson_problem(p_lesson) $$;

-- Starts the name's game in the lesson, or takes up its unfinished game at its question. Refuses
-- a lesson that cannot be played and a name with a result for it. Returns
-- {game, question: {number, question, answers, explanation}, lifelines, hidden, resumed}.
CREATE FUNCTION kvizor.start_game(p_lesson text, p_name text, p_seat text) RETURNS jsonb
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    v_lesson text := kvizor.upper_cp1251(coalesce(p_lesson, ''));
    v_key text := kvizor.upper_cp1251(coalesce(p_name, ''));
    v_problem text := kvizor.lesson_problem(v_lesson);
    v_base text;
    v_id uuid;
    v_resumed boolean := false;
    g kvizor.games;
BEGIN
    IF v_problem IS NOT NULL THEN
        RAISE EXCEPTION '%', v_problem USING ERRCODE = 'KV001';
    END IF;
    IF v_key = '' THEN
        RAISE EXCEPTION 'Фамилия и инициалы студента обязательны для заполнения!'
            USING ERRCODE = 'KV003';
    END IF;
    IF EXISTS (SELECT 1 FROM kvizor.results WHERE lesson = v_lesson AND key = v_key) THEN
        RAISE EXCEPTION 'Нельзя дважды отвечать на вопросы теста!' USING ERRCODE = 'KV004';
    END IF;
    SELECT question_file INTO v_base FROM kvizor.lessons WHERE code = v_lesson;
    -- Two seats starting one name at once: the second waits for the first and takes up its game.
    INSERT INTO kvizor.games (lesson, key, name, student_key, seat_host, seat_address, base)
        VALUES (v_lesson, v_key, p_name, kvizor.register_key(p_name), coalesce(p_seat, ''),
                inet_client_addr(), v_base)
        ON CONFLICT (lesson, key) DO NOTHING
        RETURNING id INTO v_id;
    IF v_id IS NULL THEN
        SELECT * INTO g FROM kvizor.games WHERE lesson = v_lesson AND key = v_key FOR UPDATE;
        IF g.finished AND EXISTS (SELECT 1 FROM kvizor.results
                                  WHERE lesson = v_lesson AND key = v_key) THEN
            -- Ended by another seat while this one waited for the game.
            RAISE EXCEPTION 'Нельзя дважды отвечать на вопросы теста!' USING ERRCODE = 'KV004';
        ELSIF g.finished THEN
            -- Its result was cleared by the teacher: the name plays anew.
            DELETE FROM kvizor.games WHERE id = g.id;
            INSERT INTO kvizor.games (lesson, key, name, student_key, seat_host, seat_address, base)
                VALUES (v_lesson, v_key, p_name, kvizor.register_key(p_name),
                        coalesce(p_seat, ''), inet_client_addr(), v_base)
                RETURNING id INTO v_id;
        ELSE
            v_resumed := true;
            g.seat_host := coalesce(p_seat, '');
            g.seat_address := inet_client_addr();
            PERFORM kvizor.save_game(g);
        END IF;
    END IF;
    IF NOT v_resumed THEN
        SELECT * INTO g FROM kvizor.games WHERE id = v_id;
        g := kvizor.ask_question(g, 1);
        PERFORM kvizor.save_game(g);
    END IF;
    RETURN jsonb_build_object('game', g.id, 'question', kvizor.question_json(g),
                              'lifelines', g.lifelines,
                              'hidden', coalesce(to_jsonb(g.q_hidden), '[]'::jsonb),
                              'resumed', v_resumed);
END
$$;

-- What an answer brought: {right, right_button, next: question or null, end: {...} or null}.
CREATE FUNCTION kvizor.verdict_json(g kvizor.games) RETURNS jsonb
    LANGUAGE sql IMMUTABLE
    SET search_path = pg_catalog
AS $$
    SELECT jsonb_build_object('right', g.last_button = g.last_right, 'right_button', g.last_right,
                              'next', CASE WHEN g.finished THEN NULL ELSE kvizor.question_json(g) END,
                              'end', CASE WHEN g.finished THEN kvizor.end_json(g) END)
$$;

-- The answer on button `p_button` to question `p_number`.
CREATE FUNCTION kvizor.answer(p_game uuid, p_number integer, p_button integer) RETURNS jsonb
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    g kvizor.games := kvizor.game_for_call(p_game);
    v_over jsonb;
BEGIN
    IF p_button IS NULL OR p_button NOT BETWEEN 1 AND 4 THEN
        RAISE EXCEPTION 'Кнопки ответа % нет', p_button USING ERRCODE = 'KV013';
    END IF;
    -- The same answer sent again (its acknowledgement lost): the same verdict, counted once.
    IF g.last_call = 'answer' AND g.last_number = p_number THEN
        IF g.last_button = p_button THEN
            RETURN kvizor.verdict_json(g);
        END IF;
        RAISE EXCEPTION 'На вопрос % уже дан ответ', p_number USING ERRCODE = 'KV014';
    END IF;
    v_over := kvizor.check_current(g, p_number);
    IF v_over IS NOT NULL THEN
        RETURN v_over;
    END IF;
    PERFORM kvizor.record_game_answer(g, chr(ascii('A') + g.q_order[p_button] - 1));
    g.last_call := 'answer';
    g.last_number := g.level;
    g.last_button := p_button;
    g.last_right := g.q_right;
    g.last_answer_at := now();
    IF p_button <> g.q_right THEN
        g := kvizor.end_game(g, 'W', g.level - 1);
    ELSIF g.level = 15 THEN
        g.level := 16;
        g := kvizor.end_game(g, 'R', 15);
    ELSE
        g := kvizor.ask_question(g, g.level + 1);
    END IF;
    PERFORM kvizor.save_game(g);
    RETURN kvizor.verdict_json(g);
END
$$;

-- "Стоп, хватит и этого!" at question `p_number`: the grade of the level reached. Returns the end.
CREATE FUNCTION kvizor.stop(p_game uuid, p_number integer) RETURNS jsonb
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    g kvizor.games := kvizor.game_for_call(p_game);
BEGIN
    IF g.finished AND ((g.last_call = 'stop' AND g.last_number = p_number)
                       OR (g.ended_by = 'C' AND g.level = p_number)) THEN
        RETURN kvizor.end_json(g);
    END IF;
    PERFORM kvizor.check_current(g, p_number);
    g := kvizor.stop_at_question(g, 'S');
    g.last_call := 'stop';
    g.last_number := p_number;
    g.last_answer_at := now();
    PERFORM kvizor.save_game(g);
    RETURN kvizor.end_json(g);
END
$$;

-- Lifeline `p_flag` taken on the game's question; taken again on the same question it stays
-- one. Refuses a lifeline spent on an earlier question.
CREATE FUNCTION kvizor.take_lifeline(g kvizor.games, p_flag integer) RETURNS kvizor.games
    LANGUAGE plpgsql VOLATILE
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF g.lifelines & p_flag <> 0 AND g.q_lifelines & p_flag = 0 THEN
        RAISE EXCEPTION 'Эта подсказка уже использована в игре' USING ERRCODE = 'KV015';
    END IF;
    g.lifelines := g.lifelines | p_flag;
    g.q_lifelines := g.q_lifelines | p_flag;
    RETURN g;
END
$$;

-- Fifty-fifty on question `p_number`: {hidden: [two buttons]}, never the right one.
CREATE FUNCTION kvizor.fifty_fifty(p_game uuid, p_number integer) RETURNS jsonb
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    g kvizor.games := kvizor.game_for_call(p_game);
    v_reply jsonb;
BEGIN
    v_reply := kvizor.check_current(g, p_number);
    IF v_reply IS NOT NULL THEN
        RETURN v_reply;
    END IF;
    g := kvizor.take_lifeline(g, 1);
    IF g.q_hidden IS NULL THEN
        g.q_hidden := (SELECT array_agg(b) FROM (
            SELECT b FROM generate_series(1, 4) b WHERE b <> g.q_right ORDER BY random() LIMIT 2) w);
        PERFORM kvizor.save_game(g);
    END IF;
    RETURN jsonb_build_object('hidden', to_jsonb(g.q_hidden));
END
$$;

-- The audience on question `p_number`: {votes: [4]}, 50 votes, each for a button drawn from 0..4
-- where 0 stands for the right one.
CREATE FUNCTION kvizor.audience(p_game uuid, p_number integer) RETURNS jsonb
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    g kvizor.games := kvizor.game_for_call(p_game);
    v_reply jsonb;
    v_votes integer[] := ARRAY[0, 0, 0, 0];
    v_drawn integer;
BEGIN
    v_reply := kvizor.check_current(g, p_number);
    IF v_reply IS NOT NULL THEN
        RETURN v_reply;
    END IF;
    g := kvizor.take_lifeline(g, 2);
    IF g.q_votes IS NULL THEN
        FOR i IN 1..50 LOOP
            v_drawn := kvizor.draw_int(0, 4);
            IF v_drawn = 0 THEN
                v_drawn := g.q_right;
            END IF;
            v_votes[v_drawn] := v_votes[v_drawn] + 1;
        END LOOP;
        g.q_votes := v_votes;
        PERFORM kvizor.save_game(g);
    END IF;
    RETURN jsonb_build_object('votes', to_jsonb(g.q_votes));
END
$$;

-- The friend on question `p_number`, called with the seat's friend (1..14) and phrase (1..9):
-- {named, button}. The friend names the right answer as its button shows it ("B. text"); the one
-- friend whose number and phrase make 10 names instead the bare text of the record's answer at
-- the place one past the right button (5 wraps to 1). `button` is the button the named answer
-- is shown on.
CREATE FUNCTION kvizor.phone_friend(p_game uuid, p_number integer, p_friend integer,
                                    p_phrase integer) RETURNS jsonb
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
DECLARE
    g kvizor.games := kvizor.game_for_call(p_game);
    v_reply jsonb;
    v_place integer;
BEGIN
    v_reply := kvizor.check_current(g, p_number);
    IF v_reply IS NOT NULL THEN
        RETURN v_reply;
    END IF;
    g := kvizor.take_lifeline(g, 4);
    IF g.q_friend IS NULL THEN
        IF coalesce(p_friend, 0) + coalesce(p_phrase, 0) = 10 THEN
            v_place := g.q_right % 4 + 1;
            g.q_friend_button := array_position(g.q_order, v_place);
            g.q_friend := g.q_answers[g.q_friend_button];
        ELSE
            g.q_friend_button := g.q_right;
            g.q_friend := chr(ascii('A') + g.q_right - 1) || '. ' || g.q_answers[g.q_right];
        END IF;
        PERFORM kvizor.save_game(g);
    END IF;
    RETURN jsonb_build_object('named', g.q_friend, 'button', g.q_friend_button);
END
$$;

-- When the lesson may be played: open, and until when (NULL: no end, or closed).
CREATE FUNCTION kvizor.lesson_opening(p_lesson text, OUT open boolean, OUT until timestamptz)
    LANGUAGE sql STABLE SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
    SELECT coalesce(bool_or(kvizor.lesson_is_open(closes_at)), true),
           max(CASE WHEN kvizor.lesson_is_open(closes_at) THEN closes_at END)
    FROM kvizor.lessons WHERE code = kvizor.upper_cp1251(p_lesson)
$$;

-- --- The teachers' functions

-- Opens the lesson now, for `p_minutes` (0 or NULL: until it is closed).
CREATE FUNCTION kvizor.open_lesson(p_lesson text, p_minutes integer) RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    IF coalesce(p_minutes, 0) < 0 THEN
        RAISE EXCEPTION 'Занятие нельзя открыть на % мин', p_minutes USING ERRCODE = 'KV020';
    END IF;
    PERFORM kvizor.settle_lesson(p_lesson);
    UPDATE kvizor.lessons
        SET closes_at = CASE WHEN coalesce(p_minutes, 0) > 0
                             THEN now() + make_interval(mins => p_minutes) END
        WHERE code = kvizor.upper_cp1251(p_lesson);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Занятие % не зарегистрировано', kvizor.upper_cp1251(p_lesson)
            USING ERRCODE = 'KV021';
    END IF;
END
$$;

-- Closes the lesson now: its unfinished games end as if stopped. Returns how many ended.
CREATE FUNCTION kvizor.close_lesson(p_lesson text) RETURNS integer
    LANGUAGE plpgsql SECURITY DEFINER
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    UPDATE kvizor.lessons SET closes_at = now() WHERE code = kvizor.upper_cp1251(p_lesson);
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Занятие % не зарегистрировано', kvizor.upper_cp1251(p_lesson)
            USING ERRCODE = 'KV021';
    END IF;
    RETURN kvizor.settle_lesson(p_lesson);
END
$$;

-- The clear also forgets the lesson's finished games, so that a cleared name plays anew.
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
    PERFORM kvizor.settle_lesson(v_lesson);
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
    DELETE FROM kvizor.games WHERE lesson = v_lesson AND finished;
    RETURN CASE WHEN v_results + v_answers > 0 THEN v_batch END;
END
$$;

-- A lesson's games and results changed: the teachers' programs listening on "kvizor_games"
-- hear the lesson's code.
CREATE FUNCTION kvizor.notify_lesson() RETURNS trigger
    LANGUAGE plpgsql
    SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
    PERFORM pg_notify('kvizor_games', CASE WHEN TG_OP = 'DELETE' THEN OLD.lesson ELSE NEW.lesson END);
    RETURN NULL;
END
$$;
CREATE TRIGGER games_changed AFTER INSERT OR UPDATE OR DELETE ON kvizor.games
    FOR EACH ROW EXECUTE FUNCTION kvizor.notify_lesson();
CREATE TRIGGER results_changed AFTER INSERT OR UPDATE OR DELETE ON kvizor.results
    FOR EACH ROW EXECUTE FUNCTION kvizor.notify_lesson();

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA kvizor FROM PUBLIC;
REVOKE ALL ON kvizor.questions, kvizor.cursors, kvizor.games FROM PUBLIC;

-- The seats: no result, no answer and no base of their own any more, only the game's calls.
REVOKE EXECUTE ON FUNCTION kvizor.record_result(text, text, integer, text, text),
    kvizor.record_answer(uuid, text, text, text, text, integer, text, text, integer, text)
    FROM kvizor_seat;
REVOKE SELECT ON kvizor.bases FROM kvizor_seat;
GRANT EXECUTE ON FUNCTION kvizor.check_lesson(text), kvizor.start_game(text, text, text),
    kvizor.answer(uuid, integer, integer), kvizor.stop(uuid, integer),
    kvizor.fifty_fifty(uuid, integer), kvizor.audience(uuid, integer),
    kvizor.phone_friend(uuid, integer, integer, integer), kvizor.lesson_opening(text)
    TO kvizor_seat, kvizor_teacher;

-- The teachers: the questions with the bases, the games to watch, lessons opened and closed.
GRANT SELECT, INSERT, UPDATE, DELETE ON kvizor.questions TO kvizor_teacher;
GRANT SELECT ON kvizor.games TO kvizor_teacher;
GRANT EXECUTE ON FUNCTION kvizor.open_lesson(text, integer), kvizor.close_lesson(text),
    kvizor.settle_lesson(text) TO kvizor_teacher;
