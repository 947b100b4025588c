# Qt's meta-object compiler runs only for the targets that declare QObject classes (Q_OBJECT in a
# header of theirs): each names itself to taleko_moc. A target that merely links Qt, and every
# Qt-free target, gets no moc step, so nothing waits for one. A class with Q_OBJECT in a target
# missing here fails to link ("undefined reference to `vtable for ...'"): add the target.
function(taleko_moc)
  set_target_properties(${ARGN} PROPERTIES AUTOMOC ON)
endfunction()
